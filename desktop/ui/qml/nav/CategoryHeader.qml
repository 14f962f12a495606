// The header of a category's section: its chevron and upper-cased name, dim and muted under
// the pointer, and for users who may manage channels the button that adds a channel to it.
// A section stands 0.5 rem below what comes before it.
import QtQuick
import QtQuick.Layouts
import Vessamy

Item {
    id: section

    required property ChannelSidebarBinding sidebar
    required property string elementId
    required property string categoryId
    required property string title
    required property string collapseKey
    required property string chevron
    required property bool showAdd
    required property string addId
    property real topMargin: 0.5 * ThemeColors.rem

    implicitHeight: topMargin + header.height

    Item {
        id: header

        objectName: section.elementId
        y: section.topMargin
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
                objectName: section.addId
                visible: section.showAdd
                implicitWidth: 18
                implicitHeight: 18
                icon: "plus"
                iconColor: header.tone
                onClicked: section.sidebar.addChannelToCategory(section.categoryId)
            }
        }
    }
}
