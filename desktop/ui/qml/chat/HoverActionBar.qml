// The row's hover actions (reply, react, edit, pin, copy, report, delete, as the row allows),
// transparent until the pointer is over the row.
import QtQuick
import Vessamy

Item {
    id: bar

    required property ChatBinding chat
    required property int rowIndex
    required property var actions
    required property string messageId
    required property string authorName
    required property string content
    required property bool pinned

    readonly property bool hovered: barHover.hovered

    objectName: ElementIds.of("msg-actions", bar.rowIndex)
    width: card.width
    height: card.height + 1

    HoverHandler {
        id: barHover
    }

    // Two soft shadows under the card, as one.
    Rectangle {
        y: 1
        width: card.width
        height: card.height
        radius: card.radius
        color: Qt.rgba(0, 0, 0, 0.1)
    }

    Rectangle {
        id: card

        width: buttons.implicitWidth + 0.5 * ThemeColors.rem + 2
        height: buttons.implicitHeight + 0.25 * ThemeColors.rem + 2
        radius: 0.375 * ThemeColors.rem
        color: ThemeColors.panel
        border.width: 1
        border.color: ThemeColors.border_strong

        Row {
            id: buttons

            anchors.centerIn: parent
            spacing: 0.125 * ThemeColors.rem

            Repeater {
                model: bar.actions

                delegate: HoverActionButton {
                    required property var modelData

                    objectName: ElementIds.of(modelData.name, bar.rowIndex)
                    iconName: modelData.icon
                    iconSlot: modelData.iconSlot
                    onActivated: bar.chat.runRowAction(modelData.action, bar.messageId,
                                                       bar.authorName, bar.content, bar.pinned)
                }
            }
        }
    }
}
