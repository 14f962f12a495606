// One direct-message conversation: the other participant's presence dot, the title, the
// unread pill and the close button.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: row

    required property ChannelSidebarBinding sidebar
    required property string elementId
    required property string channelId
    required property string title
    required property bool selected
    required property int presenceSlot
    required property int textSlot
    required property string unreadPill
    required property string closeId

    objectName: elementId
    implicitHeight: content.implicitHeight + 0.75 * ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: selected ? ThemeColors.selected : rowHover.hovered ? ThemeColors.hover : "transparent"

    HoverHandler {
        id: rowHover

        cursorShape: Qt.PointingHandCursor
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.sidebar.selectChannel(row.channelId)
    }

    RowLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 0.5 * ThemeColors.rem
        anchors.rightMargin: 0.5 * ThemeColors.rem
        spacing: 0.5 * ThemeColors.rem

        Rectangle {
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: ThemeColors.colors[row.presenceSlot]
        }

        Text {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            clip: true
            text: row.title
            textFormat: Text.PlainText
            font.pixelSize: 0.875 * ThemeColors.rem
            font.weight: row.selected ? Font.Medium : Font.Normal
            color: ThemeColors.colors[row.textSlot]
        }

        NavPill {
            visible: row.unreadPill.length > 0
            text: row.unreadPill
            color: ThemeColors.accent
        }

        NavIconButton {
            objectName: row.closeId
            implicitWidth: 18
            implicitHeight: 18
            icon: "x"
            hoverColor: ThemeColors.control
            onClicked: row.sidebar.closeDm(row.channelId)
        }
    }
}
