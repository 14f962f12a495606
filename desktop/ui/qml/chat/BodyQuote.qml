// A quoted block: its line in muted text beside a 2 px bar.
import QtQuick
import Vessamy

Item {
    id: quote

    required property ChatBinding chat
    required property int rowIndex
    required property int blockIndex
    required property var block

    implicitHeight: quoteLine.height + 0.25 * ThemeColors.rem

    Rectangle {
        width: 2
        height: parent.height
        color: ThemeColors.border_strong
    }

    BodyRuns {
        id: quoteLine

        x: 0.625 * ThemeColors.rem
        y: 0.125 * ThemeColors.rem
        width: quote.width - x
        chat: quote.chat
        rowIndex: quote.rowIndex
        blockIndex: quote.blockIndex
        runs: quote.block.runs
        showEdited: quote.block.showEdited
        lineColor: ThemeColors.colors[quote.block.lineSlot]
    }
}
