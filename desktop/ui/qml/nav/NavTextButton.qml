// A small text button of the navigation views' menus and items: a label in 0.75 rem on its
// background, the hover background while the pointer is over it when asked.
import QtQuick
import Vessamy

Rectangle {
    id: button

    required property string label
    property color textColor: ThemeColors.text_secondary
    property color fillColor: ThemeColors.control
    property color hoverColor: ThemeColors.hover
    property bool hoverLook: true
    property bool bold: false
    property real horizontalPadding: 0.5 * ThemeColors.rem
    property real verticalPadding: 0.25 * ThemeColors.rem
    readonly property bool hovered: area.containsMouse

    signal clicked()

    implicitWidth: text.implicitWidth + 2 * horizontalPadding
    implicitHeight: text.implicitHeight + 2 * verticalPadding
    radius: 0.25 * ThemeColors.rem
    color: hoverLook && hovered ? hoverColor : fillColor

    Text {
        id: text

        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        font.weight: button.bold ? Font.DemiBold : Font.Normal
        color: button.textColor
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
