// One of the header's panel toggles: its icon in a 28 px square, lit while its panel shows.
import QtQuick
import Vessamy

Rectangle {
    id: toggle

    required property string iconName
    property bool active: false

    signal activated()

    implicitWidth: 28
    implicitHeight: 28
    radius: 0.375 * ThemeColors.rem
    color: toggle.active ? ThemeColors.selected
                         : (area.containsMouse ? ThemeColors.hover : "transparent")

    Icon {
        anchors.centerIn: parent
        name: toggle.iconName
        size: 14
        color: toggle.active || area.containsMouse ? ThemeColors.text : ThemeColors.text_dim
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.activated()
    }
}
