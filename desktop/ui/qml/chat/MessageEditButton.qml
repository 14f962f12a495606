// "Save" or "Cancel" under the inline editor.
import QtQuick
import Vessamy

Rectangle {
    id: button

    required property string label
    required property color foreground

    property color background

    signal activated()

    implicitWidth: buttonLabel.implicitWidth + 1.25 * ThemeColors.rem
    implicitHeight: buttonLabel.implicitHeight + 0.5 * ThemeColors.rem
    radius: 0.25 * ThemeColors.rem
    color: button.background

    Text {
        id: buttonLabel

        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        color: button.foreground
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }
}
