// A code block: its language (or "code") and the copy button over the code, in the fixed
// font, with its line breaks and without highlighting.
import QtQuick
import Vessamy

Rectangle {
    id: block

    required property ChatBinding chat
    required property int rowIndex
    required property int blockIndex
    required property string language
    required property string code

    implicitHeight: codeText.y + codeText.height + 1
    radius: 0.375 * ThemeColors.rem
    clip: true
    color: ThemeColors.field
    border.width: 1
    border.color: ThemeColors.border

    Rectangle {
        id: codeHeader

        x: 1
        y: 1
        width: block.width - 2
        height: copyButton.height + 0.5 * ThemeColors.rem + 1
        color: ThemeColors.panel

        Text {
            objectName: ElementIds.of("code-lang", block.rowIndex, block.blockIndex)
            anchors.left: parent.left
            anchors.leftMargin: 0.75 * ThemeColors.rem - 1
            anchors.verticalCenter: parent.verticalCenter
            text: block.language
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_dim
        }

        Rectangle {
            id: copyButton

            objectName: ElementIds.of("cp-code", block.rowIndex, block.blockIndex)
            anchors.right: parent.right
            anchors.rightMargin: 0.75 * ThemeColors.rem - 1
            anchors.verticalCenter: parent.verticalCenter
            width: copyRow.implicitWidth + 0.75 * ThemeColors.rem
            height: copyRow.implicitHeight + 0.25 * ThemeColors.rem
            radius: 0.25 * ThemeColors.rem
            color: copyArea.containsMouse ? ThemeColors.hover : "transparent"

            readonly property color tone: copyArea.containsMouse ? ThemeColors.text
                                                                 : ThemeColors.text_muted

            Row {
                id: copyRow

                anchors.centerIn: parent
                spacing: 0.25 * ThemeColors.rem

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "copy"
                    size: 12
                    color: copyButton.tone
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Copy"
                    textFormat: Text.PlainText
                    font.pixelSize: 0.75 * ThemeColors.rem
                    color: copyButton.tone
                }
            }

            MouseArea {
                id: copyArea

                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: block.chat.copyCode(block.code)
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: ThemeColors.border
        }
    }

    Text {
        id: codeText

        objectName: ElementIds.of("code-text", block.rowIndex, block.blockIndex)
        y: codeHeader.y + codeHeader.height
        width: block.width
        padding: 0.75 * ThemeColors.rem
        text: block.code
        textFormat: Text.PlainText
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        font.family: block.chat.monoFamily
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_secondary
    }
}
