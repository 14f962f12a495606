// A dialog's push button: its label centred in the given colours, padded `paddingY` by
// `paddingX`; a click runs `clicked`. An optional hover colour lights it under the pointer.
// A button that may not be used is disabled: no handler, no pointing hand.
import QtQuick
import Vessamy

Rectangle {
    id: button

    required property string label
    property color textColor: ThemeColors.on_accent
    property color baseColor: ThemeColors.accent
    // Transparent: no change under the pointer.
    property color hoverColor: "transparent"
    property real fontSize: 0.875 * ThemeColors.rem
    property bool bold: true
    property real paddingX: ThemeColors.rem
    property real paddingY: 0.375 * ThemeColors.rem

    signal clicked

    implicitWidth: buttonLabel.implicitWidth + 2 * paddingX
    implicitHeight: buttonLabel.implicitHeight + 2 * paddingY
    radius: 0.375 * ThemeColors.rem
    color: buttonArea.containsMouse && button.hoverColor.a > 0 ? button.hoverColor
                                                               : button.baseColor

    Text {
        id: buttonLabel

        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: button.fontSize
        font.weight: button.bold ? Font.DemiBold : Font.Normal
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
