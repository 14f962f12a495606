// A plain run of a body line: bold, italic or struck through as the run says, otherwise in
// the line's size and colour.
import QtQuick
import Vessamy

Text {
    id: runText

    required property var run
    required property real maxWidth
    required property real fontSize
    required property color lineColor
    property bool heavy: false

    width: Math.min(implicitWidth, maxWidth)
    rightPadding: 2
    text: runText.run.text
    textFormat: Text.PlainText
    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    font.pixelSize: runText.fontSize
    font.weight: runText.run.bold || runText.heavy ? 700 : 400
    font.italic: runText.run.italic
    font.strikeout: runText.run.strikethrough
    color: runText.run.colorSlot >= 0 ? ThemeColors.colors[runText.run.colorSlot]
                                      : runText.lineColor
}
