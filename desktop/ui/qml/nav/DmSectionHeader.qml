// The header of the direct-message section, 0.75 rem below what comes before it: its
// chevron and "DIRECT MESSAGES", and the button that starts a conversation.
import QtQuick
import QtQuick.Layouts
import Vessamy

Item {
    id: section

    required property ChannelSidebarBinding sidebar
    required property string elementId
    required property string title
    required property string collapseKey
    required property string chevron

    implicitHeight: 0.75 * ThemeColors.rem + header.height

    Item {
        id: header

        objectName: section.elementId
        y: 0.75 * ThemeColors.rem
        width: section.width
        height: Math.max(line.implicitHeight, 18) + 0.5 * ThemeColors.rem

        readonly property color tone: headerHover.hovered ? ThemeColors.text_muted : ThemeColors.text_dim

        HoverHandler {
            id: headerHover

            cursorShape: Qt.PointingHandCursor
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: section.sidebar.toggleCollapsed(section.collapseKey)
        }

        RowLayout {
            id: line

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 0.375 * ThemeColors.rem
            anchors.rightMargin: 0.375 * ThemeColors.rem
            spacing: 0.25 * ThemeColors.rem

            Icon {
                name: section.chevron
                size: 12
                color: header.tone
            }

            Text {
                Layout.fillWidth: true
                clip: true
                text: section.title
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                font.weight: Font.DemiBold
                color: header.tone
            }

            NavIconButton {
                objectName: "start-dm-btn"
                implicitWidth: 18
                implicitHeight: 18
                icon: "plus"
                iconColor: header.tone
                onClicked: section.sidebar.openStartDm()
            }
        }
    }
}
