// A square icon button of the navigation views: its icon centred at the kit's extra-small
// size, a background and an icon colour of its own while the pointer is over it.
import QtQuick
import Vessamy

Rectangle {
    id: button

    required property string icon
    property color iconColor: ThemeColors.text_dim
    property color hoverIconColor: ThemeColors.text
    property color hoverColor: ThemeColors.hover
    readonly property bool hovered: area.containsMouse

    signal clicked()

    implicitWidth: 26
    implicitHeight: 26
    radius: 0.25 * ThemeColors.rem
    color: hovered ? hoverColor : "transparent"

    Icon {
        anchors.centerIn: parent
        name: button.icon
        size: 12
        color: button.hovered ? button.hoverIconColor : button.iconColor
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
