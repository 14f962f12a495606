// A menu's divider: a line across the card with a little room above and below.
import QtQuick
import Vessamy

Item {
    id: divider

    required property int colorSlot

    implicitHeight: 1 + 0.5 * ThemeColors.rem

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: ThemeColors.colors[divider.colorSlot]
    }
}
