// A message's reaction groups as a wrapping row of chips.
import QtQuick
import Vessamy

Flow {
    id: chips

    required property ChatBinding chat
    required property int rowIndex
    required property string messageId
    property var chips: []

    topPadding: 0.25 * ThemeColors.rem
    spacing: 0.375 * ThemeColors.rem

    Repeater {
        model: chips.chips

        delegate: ReactionChip {
            required property var modelData
            required property int index

            objectName: ElementIds.of("rxn", chips.rowIndex, index)
            chat: chips.chat
            messageId: chips.messageId
            chip: modelData
        }
    }
}
