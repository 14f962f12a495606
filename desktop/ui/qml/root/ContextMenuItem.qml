// One item of a context menu: its icon and label in the item's tone (text, or danger),
// lit under the pointer. A click hands on the action with what the row held when drawn.
import QtQuick
import Vessamy

Rectangle {
    id: menuItem

    required property string elementId
    required property string label
    required property string icon
    required property int colorSlot
    required property int action
    required property string serverId
    required property string serverName
    required property bool connected

    signal activated(int action, string serverId, string serverName, bool connected)

    objectName: elementId
    implicitHeight: itemRow.implicitHeight + 0.75 * ThemeColors.rem
    radius: 0.25 * ThemeColors.rem
    color: itemArea.containsMouse ? ThemeColors.hover : "transparent"

    Row {
        id: itemRow

        anchors.verticalCenter: parent.verticalCenter
        x: 0.625 * ThemeColors.rem
        spacing: 0.5 * ThemeColors.rem

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: menuItem.icon
            size: 14
            color: ThemeColors.colors[menuItem.colorSlot]
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: menuItem.label
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.colors[menuItem.colorSlot]
        }
    }

    MouseArea {
        id: itemArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: menuItem.activated(menuItem.action, menuItem.serverId, menuItem.serverName,
                                      menuItem.connected)
    }
}
