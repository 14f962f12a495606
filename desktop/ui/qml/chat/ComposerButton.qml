// The attach or the send button: a 34 px square holding its icon, clickable only while
// usable.
import QtQuick
import Vessamy

Rectangle {
    id: button

    required property string iconName
    required property bool usable
    property color iconColor: ThemeColors.text_muted
    readonly property bool hovered: area.containsMouse

    signal activated()

    implicitWidth: 34
    implicitHeight: 34
    radius: 0.375 * ThemeColors.rem

    Icon {
        anchors.centerIn: parent
        name: button.iconName
        size: 14
        color: button.iconColor
    }

    MouseArea {
        id: area

        anchors.fill: parent
        enabled: button.usable
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }
}
