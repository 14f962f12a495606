// One channel's block in the sidebar: the row (icon, name, muted bell, live, mention and
// unread pills, the menu button), the people in its voice call, and its menu while open.
import QtQuick
import QtQuick.Layouts
import Vessamy

Column {
    id: block

    required property ChannelSidebarBinding sidebar
    required property string elementId
    required property string channelId
    required property string name
    required property string icon
    required property bool selected
    required property bool muted
    required property int textSlot
    required property string livePill
    required property string mentionPill
    required property string unreadPill
    required property var participants
    required property bool menuOpen
    required property string menuButtonId
    required property var menuLevels
    required property string joinCallId
    required property bool showEditDelete
    required property string editId
    required property string deleteId

    spacing: 0.125 * ThemeColors.rem

    Rectangle {
        id: row

        objectName: block.elementId
        width: block.width
        height: content.implicitHeight + 0.75 * ThemeColors.rem
        radius: 0.375 * ThemeColors.rem
        color: block.selected ? ThemeColors.selected
                              : rowHover.hovered ? ThemeColors.hover : "transparent"

        HoverHandler {
            id: rowHover

            cursorShape: Qt.PointingHandCursor
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: block.sidebar.selectChannel(block.channelId)
        }

        RowLayout {
            id: content

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 0.5 * ThemeColors.rem
            anchors.rightMargin: 0.5 * ThemeColors.rem
            spacing: 0.375 * ThemeColors.rem

            Icon {
                name: block.icon
                size: 12
                color: ThemeColors.text_dim
            }

            Text {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                clip: true
                text: block.name
                textFormat: Text.PlainText
                font.pixelSize: 0.875 * ThemeColors.rem
                font.weight: block.selected ? Font.Medium : Font.Normal
                color: ThemeColors.colors[block.textSlot]
            }

            Icon {
                visible: block.muted
                name: "bell-off"
                size: 12
                color: ThemeColors.text_dim
            }

            NavPill {
                visible: block.livePill.length > 0
                text: block.livePill
                color: ThemeColors.success
            }

            NavPill {
                visible: block.mentionPill.length > 0
                text: block.mentionPill
                bold: true
                color: ThemeColors.danger
            }

            NavPill {
                visible: block.unreadPill.length > 0
                text: block.unreadPill
                color: ThemeColors.accent
            }

            NavIconButton {
                objectName: block.menuButtonId
                implicitWidth: 20
                implicitHeight: 20
                icon: "ellipsis-vertical"
                hoverColor: ThemeColors.control
                onClicked: block.sidebar.toggleChannelMenu(block.channelId)
            }
        }
    }

    Column {
        visible: block.livePill.length > 0
        leftPadding: 1.5 * ThemeColors.rem
        topPadding: 0.125 * ThemeColors.rem
        bottomPadding: 0.125 * ThemeColors.rem
        spacing: 0.125 * ThemeColors.rem

        Repeater {
            model: block.participants

            CallParticipantLine {
                required property string modelData

                name: modelData
            }
        }
    }

    // The menu keeps 0.5 rem of the block's width free on each side.
    Item {
        visible: block.menuOpen
        width: block.width
        height: menuLoader.height

        Loader {
            id: menuLoader

            x: 0.5 * ThemeColors.rem
            width: parent.width - ThemeColors.rem
            active: block.menuOpen
            sourceComponent: ChannelMenu {
                sidebar: block.sidebar
                channelId: block.channelId
                channelName: block.name
                levels: block.menuLevels
                joinCallId: block.joinCallId
                showEditDelete: block.showEditDelete
                editId: block.editId
                deleteId: block.deleteId
            }
        }
    }
}
