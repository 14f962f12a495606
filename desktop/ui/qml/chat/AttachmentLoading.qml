// An image not fetched yet: "Loading image: {} ({})"; a click asks for it again.
import QtQuick
import Vessamy

Rectangle {
    id: box

    required property ChatBinding chat
    required property var attachment
    required property real maxWidth

    width: Math.min(loadingRow.implicitWidth + 1.5 * ThemeColors.rem, maxWidth)
    height: loadingRow.implicitHeight + ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.panel
    border.width: 1
    border.color: ThemeColors.border
    clip: true

    Row {
        id: loadingRow

        x: 0.75 * ThemeColors.rem
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0.5 * ThemeColors.rem

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "image"
            size: 14
            color: ThemeColors.accent
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: box.attachment.loadingText
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_muted
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: box.chat.requestFile(box.attachment.url, false)
    }
}
