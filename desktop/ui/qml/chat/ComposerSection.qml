// The bottom of the chat pane: the reply bar while replying, the strip of pending
// attachments while files wait, and the composer row with the attach button, the message
// text area and the send button.
import QtQuick
import Vessamy

Column {
    id: section

    required property ChatBinding chat
    required property FormInputs inputs
    required property ComposerBinding composer

    objectName: "composer-section"
    leftPadding: ThemeColors.rem
    rightPadding: ThemeColors.rem
    bottomPadding: ThemeColors.rem
    spacing: 0.375 * ThemeColors.rem

    readonly property real innerWidth: width - leftPadding - rightPadding

    ReplyBar {
        width: section.innerWidth
        visible: section.chat.replyBarVisible
        chat: section.chat
    }

    Rectangle {
        objectName: "composer-attachments"
        width: section.innerWidth
        height: chipFlow.implicitHeight + ThemeColors.rem
        visible: section.chat.chips.count > 0
        radius: 0.375 * ThemeColors.rem
        color: ThemeColors.panel
        border.width: 1
        border.color: ThemeColors.border

        Flow {
            id: chipFlow

            x: 0.5 * ThemeColors.rem
            y: 0.5 * ThemeColors.rem
            width: parent.width - ThemeColors.rem
            spacing: 0.5 * ThemeColors.rem

            Repeater {
                model: section.chat.chips

                delegate: AttachmentChip {
                    chat: section.chat
                }
            }
        }
    }

    ComposerRow {
        width: section.innerWidth
        chat: section.chat
        inputs: section.inputs
        composer: section.composer
    }
}
