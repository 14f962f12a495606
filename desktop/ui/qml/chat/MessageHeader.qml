// The first line of a group: the author's name in the colour of their role, the "BOT" badge,
// the time and the pin mark.
import QtQuick
import Vessamy

Row {
    id: header

    required property int rowIndex
    required property string authorName
    required property color nameColor
    required property bool botBadge
    required property string timeText
    required property bool pinMark

    spacing: 0.5 * ThemeColors.rem

    Text {
        objectName: ElementIds.of("msg-author", header.rowIndex)
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, header.width * 0.6)
        elide: Text.ElideRight
        text: header.authorName
        textFormat: Text.PlainText
        font.pixelSize: 0.875 * ThemeColors.rem
        font.weight: 600
        color: header.nameColor
    }

    Rectangle {
        objectName: ElementIds.of("msg-bot", header.rowIndex)
        anchors.verticalCenter: parent.verticalCenter
        visible: header.botBadge
        width: botText.implicitWidth + 0.75 * ThemeColors.rem
        height: botText.implicitHeight + 0.25 * ThemeColors.rem
        radius: 0.25 * ThemeColors.rem
        color: ThemeColors.accent

        Text {
            id: botText

            anchors.centerIn: parent
            text: "BOT"
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            font.weight: 700
            color: ThemeColors.on_accent
        }
    }

    Text {
        objectName: ElementIds.of("msg-time", header.rowIndex)
        anchors.verticalCenter: parent.verticalCenter
        text: header.timeText
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_dim
    }

    Icon {
        objectName: ElementIds.of("msg-pin", header.rowIndex)
        anchors.verticalCenter: parent.verticalCenter
        visible: header.pinMark
        name: "pin"
        size: 14
        color: ThemeColors.warning
    }
}
