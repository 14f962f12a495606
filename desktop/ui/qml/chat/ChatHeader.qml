// The chat header: the channel's icon, title and topic on the left; the call button and the
// pins, search and members toggles on the right; a border along its bottom.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: header

    required property ChatBinding chat

    objectName: "chat-header"
    implicitHeight: 48
    color: "transparent"

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: ThemeColors.border
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: ThemeColors.rem
        anchors.rightMargin: ThemeColors.rem
        spacing: 0.5 * ThemeColors.rem

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 0.5 * ThemeColors.rem

            Icon {
                objectName: "chat-header-icon"
                name: header.chat.headerIcon
                size: 14
                color: ThemeColors.text_dim
            }

            Text {
                objectName: "chat-title"
                text: header.chat.title
                textFormat: Text.PlainText
                font.pixelSize: 0.875 * ThemeColors.rem
                font.weight: 600
                color: ThemeColors.text
                // The title keeps its width; the topic takes what is left and clips.
                Layout.maximumWidth: Math.max(0, header.width - 320)
                elide: Text.ElideRight
            }

            Rectangle {
                visible: header.chat.hasTopic
                implicitWidth: 1
                implicitHeight: 18
                color: ThemeColors.border_strong
            }

            Item {
                visible: header.chat.hasTopic
                clip: true
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                implicitHeight: topicText.implicitHeight

                Text {
                    id: topicText

                    objectName: "chat-topic"
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.chat.topic
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    font.pixelSize: 0.75 * ThemeColors.rem
                    color: ThemeColors.text_dim
                }
            }
        }

        RowLayout {
            spacing: 0.25 * ThemeColors.rem

            HeaderCallButton {
                chat: header.chat
            }

            HeaderToggle {
                objectName: "hdr-pins-btn"
                iconName: "pin"
                active: header.chat.pinsOn
                onActivated: header.chat.togglePins()
            }

            HeaderToggle {
                objectName: "hdr-search-btn"
                iconName: "search"
                active: header.chat.searchOn
                onActivated: header.chat.toggleSearch()
            }

            HeaderToggle {
                objectName: "hdr-members-btn"
                iconName: "users"
                active: header.chat.membersOn
                onActivated: header.chat.toggleMembers()
            }
        }
    }
}
