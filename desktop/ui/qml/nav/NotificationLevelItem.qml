// One notification level of a channel menu: marked in the accent colour when it is the
// channel's level, else a neutral button with a hover look.
import QtQuick
import Vessamy

Rectangle {
    id: item

    required property string elementId
    required property string label
    required property string level
    required property bool marked

    signal chosen(string level)

    objectName: elementId
    implicitHeight: text.implicitHeight + 0.25 * ThemeColors.rem
    radius: 0.25 * ThemeColors.rem
    color: marked ? ThemeColors.accent : area.containsMouse ? ThemeColors.hover : ThemeColors.control

    Text {
        id: text

        anchors.centerIn: parent
        text: item.label
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        color: item.marked ? ThemeColors.on_accent : ThemeColors.text_muted
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: item.chosen(item.level)
    }
}
