// The user's own card at the foot of the sidebar: the avatar with its presence dot (which
// opens the status menu), the shown name and handle, and the settings button.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: card

    required property ChannelSidebarBinding sidebar

    objectName: "user-card"
    implicitHeight: 54
    color: "transparent"

    Rectangle {
        width: parent.width
        height: 1
        color: ThemeColors.border
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 0.625 * ThemeColors.rem
        anchors.rightMargin: 0.625 * ThemeColors.rem
        spacing: 0.5 * ThemeColors.rem

        NavAvatar {
            objectName: card.sidebar.texts.statusButtonId
            implicitWidth: 32
            implicitHeight: 32
            path: card.sidebar.avatarPath
            initials: card.sidebar.initials
            fill: card.sidebar.avatarColor
            presenceSlot: card.sidebar.presenceSlot
            dotSize: 10

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.sidebar.toggleStatusMenu()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            spacing: 0

            Text {
                objectName: "user-card-name"
                Layout.fillWidth: true
                clip: true
                text: card.sidebar.shownName
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                font.weight: Font.DemiBold
                color: ThemeColors.text
            }

            Text {
                objectName: "user-card-handle"
                Layout.fillWidth: true
                clip: true
                text: card.sidebar.handle
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_dim
            }
        }

        NavIconButton {
            objectName: card.sidebar.texts.settingsButtonId
            implicitWidth: 30
            implicitHeight: 30
            radius: 0.375 * ThemeColors.rem
            icon: "settings"
            onClicked: card.sidebar.openSettings()
        }
    }
}
