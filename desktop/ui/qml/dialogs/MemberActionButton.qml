// One action button of the member card, in the colours the view rules chose; its click hands
// on the member values the row held when it was drawn.
import QtQuick
import Vessamy

DialogButton {
    id: actionButton

    required property MemberCardBinding card
    required property string elementId
    required property int action
    required property int backgroundSlot
    required property int textSlot
    required property string userId
    required property string displayName
    required property bool isBlocked
    // The row's weight: 600 for "Send DM" only.
    required bold

    objectName: elementId
    baseColor: ThemeColors.colors[backgroundSlot]
    textColor: ThemeColors.colors[textSlot]
    fontSize: 0.75 * ThemeColors.rem
    paddingX: 0.75 * ThemeColors.rem
    onClicked: card.run(action, userId, displayName, isBlocked)
}
