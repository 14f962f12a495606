// A small fully round count or state pill of the sidebar's rows, in text on accent.
import QtQuick
import Vessamy

Rectangle {
    id: pill

    required property string text
    property bool bold: false

    implicitWidth: label.implicitWidth + 0.75 * ThemeColors.rem
    implicitHeight: label.implicitHeight + 0.25 * ThemeColors.rem
    radius: height / 2

    Text {
        id: label

        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        font.weight: pill.bold ? Font.Bold : Font.Normal
        color: ThemeColors.on_accent
    }
}
