// One reaction group: its emoji and count on a round pill, tinted when the user reacted; a
// click adds or removes the user's reaction, only while the user may react.
import QtQuick
import Vessamy

Rectangle {
    id: pill

    required property ChatBinding chat
    required property string messageId
    required property var chip

    implicitWidth: chipRow.implicitWidth + ThemeColors.rem
    implicitHeight: chipRow.implicitHeight + 0.25 * ThemeColors.rem + 2
    radius: height / 2
    color: ThemeColors.colors[pill.chip.backgroundSlot]
    border.width: 1
    border.color: area.containsMouse && pill.chip.hoverBorderSlot >= 0
                  ? ThemeColors.colors[pill.chip.hoverBorderSlot]
                  : ThemeColors.colors[pill.chip.borderSlot]

    Row {
        id: chipRow

        anchors.centerIn: parent
        spacing: 0.25 * ThemeColors.rem

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.chip.emoji
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem

            Binding on font.family {
                when: pill.chat.emojiFamily.length > 0
                value: pill.chat.emojiFamily
            }
            color: ThemeColors.colors[pill.chip.textSlot]
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.chip.countText
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.colors[pill.chip.textSlot]
        }
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        enabled: pill.chip.clickable
        cursorShape: pill.chip.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: pill.chat.toggleReaction(pill.messageId, pill.chip.emoji, pill.chip.reacted)
    }
}
