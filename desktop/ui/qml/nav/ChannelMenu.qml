// The inline menu under a channel row: the notification levels, "Join Call" and, for users
// who may manage channels, "Edit" and "Delete".
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: menu

    required property ChannelSidebarBinding sidebar
    required property string channelId
    required property string channelName
    required property var levels
    required property string joinCallId
    required property bool showEditDelete
    required property string editId
    required property string deleteId

    objectName: "ch-menu-block"
    implicitHeight: column.implicitHeight + ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.background
    border.width: 1
    border.color: ThemeColors.border_strong

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 0.5 * ThemeColors.rem
        spacing: 0.375 * ThemeColors.rem

        Text {
            text: menu.sidebar.texts.notifications
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_dim
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 0.25 * ThemeColors.rem

            Repeater {
                model: menu.levels

                NotificationLevelItem {
                    required property var modelData

                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    elementId: modelData.elementId
                    label: modelData.label
                    level: modelData.level
                    marked: modelData.marked
                    onChosen: (level) => menu.sidebar.setNotificationLevel(menu.channelId, level)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 0.25 * ThemeColors.rem

            NavTextButton {
                objectName: menu.joinCallId
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: menu.sidebar.texts.joinCall
                textColor: ThemeColors.success
                horizontalPadding: 0
                onClicked: menu.sidebar.joinCallFromMenu(menu.channelId)
            }

            NavTextButton {
                objectName: menu.editId
                visible: menu.showEditDelete
                label: menu.sidebar.texts.edit
                textColor: ThemeColors.text_secondary
                onClicked: menu.sidebar.editChannel(menu.channelId)
            }

            NavTextButton {
                objectName: menu.deleteId
                visible: menu.showEditDelete
                label: menu.sidebar.texts["delete"]
                textColor: ThemeColors.danger
                onClicked: menu.sidebar.deleteChannel(menu.channelId, menu.channelName)
            }
        }
    }
}
