// One emoji of the picker; a click adds it, or removes it when the user already reacted with
// exactly this emoji.
import QtQuick
import Vessamy

Rectangle {
    id: button

    required property ChatBinding chat
    required property string messageId
    required property string emoji
    required property bool reacted

    implicitWidth: 30
    implicitHeight: 30
    radius: 0.25 * ThemeColors.rem
    color: area.containsMouse ? ThemeColors.hover : "transparent"

    Text {
        anchors.centerIn: parent
        text: button.emoji
        textFormat: Text.PlainText
        font.pixelSize: ThemeColors.rem

        Binding on font.family {
            when: button.chat.emojiFamily.length > 0
            value: button.chat.emojiFamily
        }
        color: ThemeColors.text
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.chat.toggleReaction(button.messageId, button.emoji, button.reacted)
    }
}
