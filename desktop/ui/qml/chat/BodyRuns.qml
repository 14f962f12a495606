// The runs of one block as one wrapping line of plain texts, code and mention pills and
// links, ending in "(edited)" when asked. A run longer than the line wraps inside its own
// width; a line break run starts the next line.
import QtQuick
import Qt.labs.qmlmodels
import Vessamy

Flow {
    id: line

    required property ChatBinding chat
    required property int rowIndex
    required property int blockIndex
    property var runs: []
    property bool showEdited: false
    property color lineColor: ThemeColors.text_secondary
    property real fontSize: 0.875 * ThemeColors.rem
    property bool heavy: false

    Repeater {
        model: line.runs

        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: ChatBinding.TextRun

                RunText {
                    required property var modelData

                    run: modelData
                    maxWidth: line.width
                    fontSize: line.fontSize
                    lineColor: line.lineColor
                    heavy: line.heavy
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.BreakRun

                Item {
                    width: line.width
                    height: 0
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.LinkRun

                RunLink {
                    required property var modelData
                    required property int index

                    objectName: ElementIds.of("lnk", line.rowIndex, line.blockIndex, index)
                    chat: line.chat
                    run: modelData
                    maxWidth: line.width
                    fontSize: line.fontSize
                    heavy: line.heavy
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.CodeRun

                RunPill {
                    required property var modelData

                    run: modelData
                    maxWidth: line.width
                    fontSize: 0.75 * ThemeColors.rem
                    fontFamily: line.chat.monoFamily
                    weight: 400
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.MentionRun

                RunPill {
                    required property var modelData

                    run: modelData
                    maxWidth: line.width
                    fontSize: line.fontSize
                    weight: 600
                }
            }
        }
    }

    Text {
        visible: line.showEdited
        leftPadding: 0.25 * ThemeColors.rem
        height: visible ? implicitHeight : 0
        text: line.chat.editedMark
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_dim
    }
}
