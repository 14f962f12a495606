// The quote above a reply, "reply-quote-{row}": the answered message's author and its first
// characters (or the fallback texts when it is not loaded); a click jumps to it.
import QtQuick
import Vessamy

Item {
    id: quote

    required property ChatBinding chat
    required property int rowIndex
    required property string author
    required property string text
    required property string channelId
    required property string messageId

    objectName: ElementIds.of("reply-quote", quote.rowIndex)
    width: parent ? parent.width : 0
    implicitHeight: quoteRow.implicitHeight + 0.125 * ThemeColors.rem

    readonly property color tone: area.containsMouse ? ThemeColors.text_secondary
                                                     : ThemeColors.text_dim

    Row {
        id: quoteRow

        x: 44
        width: quote.width - 44
        spacing: 0.375 * ThemeColors.rem

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "corner-up-left"
            size: 12
            color: quote.tone
        }

        Text {
            id: quoteAuthor

            objectName: ElementIds.of("reply-author", quote.rowIndex)
            anchors.verticalCenter: parent.verticalCenter
            text: quote.author
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            font.weight: 600
            color: ThemeColors.text_muted
        }

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, quoteRow.width - quoteAuthor.width - 12 - 2 * quoteRow.spacing)
            height: quoteText.implicitHeight
            clip: true

            Text {
                id: quoteText

                objectName: ElementIds.of("reply-text", quote.rowIndex)
                text: quote.text
                textFormat: Text.PlainText
                maximumLineCount: 1
                font.pixelSize: 0.75 * ThemeColors.rem
                color: quote.tone
            }
        }
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: quote.chat.jumpToMessage(quote.channelId, quote.messageId)
    }
}
