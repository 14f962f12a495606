// The small filled button of the settings dialogs: a label on a rounded face, in the colours
// and paddings its place asks for, with the pointing hand. The face may change under the
// pointer (`hovered`).
import QtQuick
import Vessamy

Rectangle {
    id: button

    property string label
    property color textColor: ThemeColors.text
    property real horizontalPadding: 0.75 * ThemeColors.rem
    property real verticalPadding: 0.375 * ThemeColors.rem
    // A fixed height for the buttons that stand beside a text input; 0 follows the label.
    property real fixedHeight: 0
    property int fontWeight: Font.Normal
    readonly property bool hovered: buttonArea.containsMouse

    signal clicked()

    implicitWidth: buttonLabel.implicitWidth + 2 * horizontalPadding
    implicitHeight: fixedHeight > 0 ? fixedHeight : buttonLabel.implicitHeight + 2 * verticalPadding
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.control

    Text {
        id: buttonLabel

        anchors.verticalCenter: parent.verticalCenter
        x: button.horizontalPadding
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        font.weight: button.fontWeight
        color: button.textColor
    }

    MouseArea {
        id: buttonArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
