// One button of the hover bar: a 24 px square holding its icon.
import QtQuick
import Vessamy

Rectangle {
    id: button

    required property string iconName
    required property int iconSlot

    signal activated()

    implicitWidth: 24
    implicitHeight: 24
    radius: 0.25 * ThemeColors.rem
    color: area.containsMouse ? ThemeColors.hover : "transparent"

    Icon {
        anchors.centerIn: parent
        name: button.iconName
        size: 14
        color: ThemeColors.colors[button.iconSlot]
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }
}
