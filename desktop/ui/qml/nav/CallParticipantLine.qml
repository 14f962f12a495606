// One person in a voice call: a small round dot and the display name.
import QtQuick
import Vessamy

Row {
    id: line

    required property string name
    property color dotColor: ThemeColors.success
    property color textColor: ThemeColors.text_muted

    spacing: 0.375 * ThemeColors.rem

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: line.dotColor
    }

    Text {
        text: line.name
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        color: line.textColor
    }
}
