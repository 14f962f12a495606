// A message body: its parsed blocks in order, each drawn by the delegate of its kind.
import QtQuick
import Qt.labs.qmlmodels
import Vessamy

Column {
    id: body

    required property ChatBinding chat
    required property int rowIndex
    property var blocks: []

    spacing: 0.25 * ThemeColors.rem

    Repeater {
        model: body.blocks

        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: ChatBinding.Paragraph

                BodyRuns {
                    required property var modelData
                    required property int index

                    width: body.width
                    chat: body.chat
                    rowIndex: body.rowIndex
                    blockIndex: index
                    runs: modelData.runs
                    showEdited: modelData.showEdited
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.Heading

                BodyRuns {
                    required property var modelData
                    required property int index

                    width: body.width
                    chat: body.chat
                    rowIndex: body.rowIndex
                    blockIndex: index
                    runs: modelData.runs
                    showEdited: modelData.showEdited
                    lineColor: ThemeColors.colors[modelData.lineSlot]
                    fontSize: modelData.textSizeRem * ThemeColors.rem
                    heavy: true
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.Quote

                BodyQuote {
                    required property var modelData
                    required property int index

                    width: body.width
                    chat: body.chat
                    rowIndex: body.rowIndex
                    blockIndex: index
                    block: modelData
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.ListItem

                BodyListItem {
                    required property var modelData
                    required property int index

                    width: body.width
                    chat: body.chat
                    rowIndex: body.rowIndex
                    blockIndex: index
                    block: modelData
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.CodeBlock

                BodyCodeBlock {
                    required property var modelData
                    required property int index

                    width: Math.min(640, body.width)
                    chat: body.chat
                    rowIndex: body.rowIndex
                    blockIndex: index
                    language: modelData.language
                    code: modelData.code
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.Rule

                Item {
                    width: body.width
                    height: 1 + 0.5 * ThemeColors.rem

                    Rectangle {
                        y: 0.25 * ThemeColors.rem
                        width: parent.width
                        height: 1
                        color: ThemeColors.border
                    }
                }
            }
        }
    }
}
