// One search result: author and channel, the text as stored and the time; its border takes
// the accent colour under the pointer, and a click jumps to the message.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: item

    required property RightPanelBinding panel
    required property string elementId
    required property string channelId
    required property string messageId
    required property string authorName
    required property string channelLabel
    required property string content
    required property string time

    objectName: elementId
    implicitHeight: column.implicitHeight + 1.25 * ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.background
    border.width: 1
    border.color: area.containsMouse ? ThemeColors.accent : ThemeColors.border

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: item.panel.jumpToMessage(item.channelId, item.messageId)
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 0.625 * ThemeColors.rem
        spacing: 0.25 * ThemeColors.rem

        RowLayout {
            Layout.fillWidth: true

            Text {
                Layout.fillWidth: true
                clip: true
                text: item.authorName
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                font.weight: Font.DemiBold
                color: ThemeColors.text
            }

            Text {
                text: item.channelLabel
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.accent_hover
            }
        }

        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: item.content
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_muted
        }

        Text {
            text: item.time
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_dim
        }
    }
}
