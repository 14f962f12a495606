// One server of the rail: its initials on a round face (a rounded square in the accent
// colour when it is the active server or under the pointer), the connection dot and at most
// one badge. A click selects the server, the secondary button opens its context menu.
import QtQuick
import Vessamy

Item {
    id: railItem

    required property ServerRailBinding rail
    required property string elementId
    required property string serverId
    required property string initials
    required property bool selected
    required property int dotSlot
    required property int badge
    required property string badgeText

    readonly property bool lit: selected || faceArea.containsMouse

    height: 48

    Rectangle {
        id: face

        objectName: railItem.elementId
        anchors.horizontalCenter: parent.horizontalCenter
        width: 48
        height: 48
        radius: railItem.lit ? 14 : 24
        color: railItem.lit ? ThemeColors.accent : ThemeColors.control

        Text {
            anchors.centerIn: parent
            text: railItem.initials
            textFormat: Text.PlainText
            font.pixelSize: 0.875 * ThemeColors.rem
            font.weight: Font.Bold
            color: railItem.lit ? ThemeColors.on_accent : ThemeColors.text
        }

        // The connection dot, against the bottom right corner.
        Rectangle {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 12
            height: 12
            radius: 6
            color: ThemeColors.colors[railItem.dotSlot]
            border.width: 2
            border.color: ThemeColors.panel
        }

        // The mention badge (1) or the unread badge (2), standing out over the corner.
        Rectangle {
            readonly property bool mention: railItem.badge === 1

            visible: railItem.badge !== 0
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: mention ? -3 : -2
            anchors.rightMargin: mention ? -3 : -2
            height: mention ? 18 : 16
            width: Math.max(height, badgeLabel.implicitWidth + 0.5 * ThemeColors.rem)
            radius: height / 2
            color: mention ? ThemeColors.danger : ThemeColors.accent_hover

            Text {
                id: badgeLabel

                anchors.centerIn: parent
                text: railItem.badgeText
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                font.weight: parent.mention ? Font.Bold : Font.DemiBold
                color: ThemeColors.on_accent
            }
        }

        MouseArea {
            id: faceArea

            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onPressed: (mouse) => {
                if (mouse.button === Qt.RightButton)
                    railItem.rail.openServerMenu(railItem.serverId);
            }
            onClicked: (mouse) => {
                if (mouse.button === Qt.LeftButton)
                    railItem.rail.selectServer(railItem.serverId);
            }
        }
    }
}
