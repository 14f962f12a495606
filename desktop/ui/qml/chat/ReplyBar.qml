// "Replying to {}" with the answered message's preview, and the button that cancels the
// reply. The preview takes only the width left and clips what does not fit.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: bar

    required property ChatBinding chat

    objectName: "reply-bar"
    implicitHeight: barRow.implicitHeight + 0.75 * ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.panel
    border.width: 1
    border.color: ThemeColors.border

    RowLayout {
        id: barRow

        anchors.fill: parent
        anchors.leftMargin: 0.75 * ThemeColors.rem
        anchors.rightMargin: 0.75 * ThemeColors.rem
        spacing: 0.5 * ThemeColors.rem

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 0.375 * ThemeColors.rem

            Icon {
                name: "corner-up-left"
                size: 12
                color: ThemeColors.accent
            }

            Text {
                objectName: "reply-bar-label"
                text: bar.chat.replyingTo
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_muted
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                implicitHeight: previewText.implicitHeight
                clip: true

                Text {
                    id: previewText

                    objectName: "reply-bar-preview"
                    text: bar.chat.replyPreview
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    font.pixelSize: 0.75 * ThemeColors.rem
                    color: ThemeColors.text_dim
                }
            }
        }

        Rectangle {
            objectName: "cancel-reply-btn"
            implicitWidth: 20
            implicitHeight: 20
            radius: 0.25 * ThemeColors.rem
            color: cancelArea.containsMouse ? ThemeColors.hover : "transparent"

            Icon {
                anchors.centerIn: parent
                name: "x"
                size: 12
                color: cancelArea.containsMouse ? ThemeColors.text : ThemeColors.text_dim
            }

            MouseArea {
                id: cancelArea

                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: bar.chat.cancelReply()
            }
        }
    }
}
