// One message of the timeline, "msg-row-{row}", which is also the hover group of its row: the
// reply quote, the avatar or (continuing its author's group) the time shown under the
// pointer, the header, the body or the inline editor, attachments, reactions, the
// quick-reaction picker, and the hover actions that poke 8 px above the row's top edge.
import QtQuick
import QtQuick.Layouts
import Vessamy

Item {
    id: row

    required property ChatBinding chat
    required property FormInputs inputs
    required property int rowIndex
    required property string messageId
    required property string channelId
    required property string content
    required property string authorName
    required property bool continuation
    required property bool own
    required property bool highlighted
    required property bool editing
    required property bool pickerOpen
    required property bool pinned
    required property bool hasReply
    required property string replyAuthor
    required property string replyText
    required property string replyChannelId
    required property string replyMessageId
    required property string hoverTime
    required property color avatarColor
    required property string avatarPath
    required property string initials
    required property bool hasNameColor
    required property color nameColor
    required property bool botBadge
    required property string timeText
    required property bool pinMark
    required property var body
    required property var attachments
    required property var reactions
    required property var quickReactions
    required property var actions

    readonly property bool hovered: cardHover.hovered || actionBar.hovered

    implicitHeight: card.y + card.height
    // The hover bar of the row under the pointer is drawn over its neighbours.
    z: hovered ? 1 : 0

    Rectangle {
        id: card

        objectName: ElementIds.of("msg-row", row.rowIndex)
        x: ThemeColors.rem
        y: row.continuation ? 0 : 0.5 * ThemeColors.rem
        width: row.width - 2 * ThemeColors.rem
        height: rowColumn.implicitHeight + 0.5 * ThemeColors.rem
        radius: 0.375 * ThemeColors.rem
        color: row.highlighted ? ThemeColors.accent_tint
                               : (row.hovered ? ThemeColors.hover : "transparent")

        HoverHandler {
            id: cardHover
        }

        Column {
            id: rowColumn

            x: 0.5 * ThemeColors.rem
            y: 0.25 * ThemeColors.rem
            width: card.width - ThemeColors.rem

            ReplyQuote {
                visible: row.hasReply
                chat: row.chat
                rowIndex: row.rowIndex
                author: row.replyAuthor
                text: row.replyText
                channelId: row.replyChannelId
                messageId: row.replyMessageId
            }

            RowLayout {
                width: rowColumn.width
                spacing: 0.75 * ThemeColors.rem

                Text {
                    objectName: ElementIds.of("msg-hover-time", row.rowIndex)
                    visible: row.continuation
                    Layout.preferredWidth: 36
                    Layout.alignment: Qt.AlignTop
                    topPadding: 0.125 * ThemeColors.rem
                    text: row.hoverTime
                    textFormat: Text.PlainText
                    font.pixelSize: 0.75 * ThemeColors.rem
                    color: ThemeColors.text_dim
                    opacity: row.hovered ? 0.75 : 0
                }

                MessageAvatar {
                    visible: !row.continuation
                    Layout.alignment: Qt.AlignTop
                    rowIndex: row.rowIndex
                    background: row.avatarColor
                    path: row.avatarPath
                    initials: row.initials
                }

                Column {
                    id: content

                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.alignment: Qt.AlignTop
                    spacing: 0.25 * ThemeColors.rem

                    MessageHeader {
                        visible: !row.continuation
                        width: content.width
                        rowIndex: row.rowIndex
                        authorName: row.authorName
                        nameColor: row.hasNameColor ? row.nameColor : ThemeColors.text
                        botBadge: row.botBadge
                        timeText: row.timeText
                        pinMark: row.pinMark
                    }

                    Loader {
                        active: row.editing
                        visible: active
                        width: content.width
                        sourceComponent: MessageEditor {
                            chat: row.chat
                            inputs: row.inputs
                            rowIndex: row.rowIndex
                        }
                    }

                    MessageBody {
                        visible: !row.editing && row.body.length > 0
                        width: content.width
                        chat: row.chat
                        rowIndex: row.rowIndex
                        blocks: row.editing ? [] : row.body
                    }

                    MessageAttachments {
                        visible: row.attachments.length > 0
                        width: content.width
                        chat: row.chat
                        rowIndex: row.rowIndex
                        items: row.attachments
                    }

                    ReactionChips {
                        visible: row.reactions.length > 0
                        width: content.width
                        chat: row.chat
                        rowIndex: row.rowIndex
                        messageId: row.messageId
                        chips: row.reactions
                    }

                    Loader {
                        active: row.pickerOpen
                        visible: active
                        sourceComponent: QuickReactionPicker {
                            chat: row.chat
                            rowIndex: row.rowIndex
                            messageId: row.messageId
                            emoji: row.quickReactions
                        }
                    }
                }
            }
        }

        HoverActionBar {
            id: actionBar

            anchors.top: parent.top
            anchors.topMargin: -8
            anchors.right: parent.right
            anchors.rightMargin: 8
            opacity: row.hovered ? 1 : 0
            chat: row.chat
            rowIndex: row.rowIndex
            actions: row.actions
            messageId: row.messageId
            authorName: row.authorName
            content: row.content
            pinned: row.pinned
        }
    }
}
