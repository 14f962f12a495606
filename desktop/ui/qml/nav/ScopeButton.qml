// One scope of the search: selected when it is the search's scope, else in the app
// background with a hover look.
import QtQuick
import Vessamy

Rectangle {
    id: button

    required property string elementId
    required property string label
    required property int scope
    required property bool selected

    signal chosen(int scope)

    objectName: elementId
    implicitHeight: text.implicitHeight + 0.5 * ThemeColors.rem
    radius: 0.25 * ThemeColors.rem
    color: selected ? ThemeColors.selected : area.containsMouse ? ThemeColors.hover
                                                                 : ThemeColors.background

    Text {
        id: text

        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        color: button.selected ? ThemeColors.text : ThemeColors.text_dim
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.chosen(button.scope)
    }
}
