// The chat pane of the active server's selected channel: its header, the older-messages
// banner, the timeline, the typing line and the composer; a prompt while no channel is
// selected, and nothing before the server's state has arrived.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: pane

    required property ChatBinding chat
    required property FormInputs inputs
    required property ComposerBinding composer

    objectName: "chat-pane"
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.minimumWidth: 0
    color: ThemeColors.background

    Text {
        objectName: "chat-select-channel"
        anchors.centerIn: parent
        visible: pane.chat.paneState === ChatBinding.NoChannel
        text: pane.chat.selectChannelText
        textFormat: Text.PlainText
        font.pixelSize: 0.875 * ThemeColors.rem
        color: ThemeColors.text_dim
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: pane.chat.paneState === ChatBinding.ChannelPane

        ChatHeader {
            Layout.fillWidth: true
            chat: pane.chat
        }

        OlderMessagesBanner {
            Layout.fillWidth: true
            visible: pane.chat.bannerVisible
            chat: pane.chat
        }

        ChatTimeline {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            chat: pane.chat
            inputs: pane.inputs
        }

        TypingRow {
            Layout.fillWidth: true
            text: pane.chat.typingText
        }

        ComposerSection {
            Layout.fillWidth: true
            chat: pane.chat
            inputs: pane.inputs
            composer: pane.composer
        }
    }
}
