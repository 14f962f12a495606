// One pinned message: author and time, the text as stored, "Jump" and, for users who may
// manage messages, "Unpin". The item itself has no click.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: item

    required property RightPanelBinding panel
    required property string elementId
    required property string jumpId
    required property string unpinId
    required property string channelId
    required property string messageId
    required property string authorName
    required property string content
    required property string time

    objectName: elementId
    implicitHeight: column.implicitHeight + 1.25 * ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.background
    border.width: 1
    border.color: ThemeColors.border

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 0.625 * ThemeColors.rem
        spacing: 0.375 * ThemeColors.rem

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
                text: item.time
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_dim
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

        RowLayout {
            spacing: 0.5 * ThemeColors.rem

            NavTextButton {
                objectName: item.jumpId
                label: item.panel.texts.jumpLabel
                textColor: ThemeColors.accent_hover
                hoverLook: false
                verticalPadding: 0.125 * ThemeColors.rem
                onClicked: item.panel.jumpToMessage(item.channelId, item.messageId)
            }

            NavTextButton {
                objectName: item.unpinId
                visible: item.unpinId.length > 0
                label: item.panel.texts.unpinLabel
                textColor: ThemeColors.danger
                hoverLook: false
                verticalPadding: 0.125 * ThemeColors.rem
                onClicked: item.panel.unpin(item.messageId)
            }
        }
    }
}
