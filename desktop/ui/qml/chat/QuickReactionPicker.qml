// The quick-reaction picker under a message: the thirty emoji in a 232 px card.
import QtQuick
import Vessamy

Item {
    id: picker

    required property ChatBinding chat
    required property int rowIndex
    required property string messageId
    required property var emoji

    objectName: ElementIds.of("emoji-picker", picker.rowIndex)
    implicitWidth: 232
    implicitHeight: card.height + 0.25 * ThemeColors.rem

    // A soft shadow under the card.
    Rectangle {
        x: card.x
        y: card.y + 2
        width: card.width
        height: card.height
        radius: card.radius
        color: Qt.rgba(0, 0, 0, 0.1)
    }

    Rectangle {
        id: card

        y: 0.25 * ThemeColors.rem
        width: 232
        height: grid.implicitHeight + 0.75 * ThemeColors.rem
        radius: 0.375 * ThemeColors.rem
        color: ThemeColors.panel
        border.width: 1
        border.color: ThemeColors.border_strong

        Flow {
            id: grid

            x: 0.375 * ThemeColors.rem
            y: 0.375 * ThemeColors.rem
            width: card.width - 0.75 * ThemeColors.rem
            spacing: 0.125 * ThemeColors.rem

            Repeater {
                model: picker.emoji

                delegate: QuickReactionButton {
                    required property var modelData
                    required property int index

                    objectName: ElementIds.of("ep", picker.rowIndex, index)
                    chat: picker.chat
                    messageId: picker.messageId
                    emoji: modelData.emoji
                    reacted: modelData.reacted
                }
            }
        }
    }
}
