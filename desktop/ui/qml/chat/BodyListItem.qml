// A list item: its marker ("3." or the bullet) and its line beside it.
import QtQuick
import Vessamy

Item {
    id: item

    required property ChatBinding chat
    required property int rowIndex
    required property int blockIndex
    required property var block

    implicitHeight: Math.max(marker.implicitHeight, itemLine.height)

    Text {
        id: marker

        x: 0.5 * ThemeColors.rem
        text: item.block.marker
        textFormat: Text.PlainText
        font.pixelSize: 0.875 * ThemeColors.rem
        color: ThemeColors.text_dim
    }

    BodyRuns {
        id: itemLine

        x: marker.x + marker.implicitWidth + 0.375 * ThemeColors.rem
        width: Math.max(0, item.width - x)
        chat: item.chat
        rowIndex: item.rowIndex
        blockIndex: item.blockIndex
        runs: item.block.runs
        showEdited: item.block.showEdited
    }
}
