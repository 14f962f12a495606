// A file attachment: its icon, name and size and a download mark; a click fetches the file
// and opens it with the system's program once it is cached.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: box

    required property ChatBinding chat
    required property var attachment

    implicitHeight: fileRow.implicitHeight + ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: area.containsMouse ? ThemeColors.control : ThemeColors.panel
    border.width: 1
    border.color: ThemeColors.border_strong

    RowLayout {
        id: fileRow

        anchors.fill: parent
        anchors.leftMargin: 0.75 * ThemeColors.rem
        anchors.rightMargin: 0.75 * ThemeColors.rem
        spacing: 0.625 * ThemeColors.rem

        Icon {
            name: "file-text"
            size: 14
            color: ThemeColors.accent
        }

        Column {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            clip: true

            Text {
                text: box.attachment.fileName
                textFormat: Text.PlainText
                maximumLineCount: 1
                font.pixelSize: 0.75 * ThemeColors.rem
                font.weight: 500
                color: ThemeColors.text
            }

            Text {
                text: box.attachment.sizeText
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_dim
            }
        }

        Icon {
            name: "download"
            size: 12
            color: ThemeColors.text_muted
        }
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: box.chat.requestFile(box.attachment.url, true)
    }
}
