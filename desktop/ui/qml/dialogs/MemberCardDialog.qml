// The member card: the member's display name and "@username", the actions the user may take
// on someone else (Send DM, Block or Unblock, Report, and by permission Kick and Ban, which
// act at once), and for those who manage roles a checkbox row per role of the server. A
// member who is no longer there leaves an empty, narrower card.
import QtQuick
import Vessamy

ModalFrame {
    id: dialog

    readonly property MemberCardBinding card: dialog.modal.memberCard

    title: card.title
    frameWidth: dialog.modal.frameWidth
    showHeader: card.found

    Text {
        objectName: "ma-handle"
        width: parent.width
        visible: dialog.card.found
        text: dialog.card.handle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_dim
    }

    Flow {
        width: parent.width
        visible: actionRepeater.count > 0
        spacing: 0.5 * ThemeColors.rem

        Repeater {
            id: actionRepeater

            model: dialog.card.actions
            delegate: MemberActionButton {
                card: dialog.card
            }
        }
    }

    // Its 1 px top border, then 0.5 rem of padding, the heading and the rows.
    Item {
        objectName: "ma-roles"
        width: parent.width
        visible: dialog.card.showRoles
        implicitHeight: roleColumn.y + roleColumn.implicitHeight

        Rectangle {
            width: parent.width
            height: 1
            color: ThemeColors.border
        }

        Column {
            id: roleColumn

            y: 1 + 0.5 * ThemeColors.rem
            width: parent.width
            spacing: 0.375 * ThemeColors.rem

            Text {
                text: dialog.card.rolesHeading
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                font.weight: Font.DemiBold
                color: ThemeColors.text_dim
            }

            Repeater {
                model: dialog.card.roles
                delegate: MemberRoleRow {
                    width: roleColumn.width
                    card: dialog.card
                }
            }
        }
    }
}
