// Inline code or a mention: its text on a small rounded pill in the colours the run names.
import QtQuick
import Vessamy

Item {
    id: pill

    required property var run
    required property real maxWidth
    required property real fontSize
    required property int weight
    property string fontFamily: ""

    width: Math.min(face.width, maxWidth) + 2
    height: face.height

    Rectangle {
        id: face

        width: Math.min(label.implicitWidth + 0.5 * ThemeColors.rem, pill.maxWidth)
        height: label.implicitHeight
        radius: 0.25 * ThemeColors.rem
        color: pill.run.backgroundSlot >= 0 ? ThemeColors.colors[pill.run.backgroundSlot]
                                            : "transparent"

        Text {
            id: label

            x: 0.25 * ThemeColors.rem
            width: face.width - 0.5 * ThemeColors.rem
            text: pill.run.text
            textFormat: Text.PlainText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.pixelSize: pill.fontSize
            font.weight: pill.weight

            Binding on font.family {
                when: pill.fontFamily.length > 0
                value: pill.fontFamily
            }
            color: pill.run.colorSlot >= 0 ? ThemeColors.colors[pill.run.colorSlot]
                                           : ThemeColors.text
        }
    }
}
