// The Invites tab: the form ("Max Uses", the four expiry choices, "Generate") and the
// invites generated in this run, newest first.
import QtQuick
import Vessamy

Column {
    id: invitesTab

    required property ManagementBinding management
    required property FormInputs inputs

    objectName: "mgmt-invites"
    spacing: 0.75 * ThemeColors.rem

    Item {
        width: parent.width
        implicitHeight: Math.max(maxUses.implicitHeight, expires.implicitHeight,
                                 generate.implicitHeight)

        Column {
            id: maxUses

            anchors.bottom: parent.bottom
            width: 140
            spacing: 0.25 * ThemeColors.rem

            Text {
                text: qsTr("Max Uses")
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_muted
            }

            FormTextInput {
                objectName: "invite-max-uses-input"
                width: parent.width
                placeholderText: qsTr("Unlimited")
                text: invitesTab.inputs.inviteMaxUsesInput
                onTextEdited: invitesTab.inputs.inviteMaxUsesInput = text
            }
        }

        Column {
            id: expires

            anchors.bottom: parent.bottom
            anchors.left: maxUses.right
            anchors.leftMargin: 0.5 * ThemeColors.rem
            anchors.right: generate.left
            anchors.rightMargin: 0.5 * ThemeColors.rem
            spacing: 0.25 * ThemeColors.rem

            Text {
                text: qsTr("Expires")
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_muted
            }

            Row {
                id: pills

                objectName: "invite-expiry-options"
                width: parent.width
                spacing: 0.25 * ThemeColors.rem

                Repeater {
                    id: pillRepeater

                    model: invitesTab.management.expiryOptions
                    delegate: ManagementExpiryPill {
                        width: (pills.width - (pillRepeater.count - 1) * pills.spacing)
                               / Math.max(1, pillRepeater.count)
                        management: invitesTab.management
                    }
                }
            }
        }

        SettingsButton {
            id: generate

            objectName: "gen-invite-btn"
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            label: qsTr("Generate")
            fixedHeight: 30
            color: ThemeColors.accent
            textColor: ThemeColors.on_accent
            fontWeight: Font.DemiBold
            onClicked: invitesTab.management.createInvite()
        }
    }

    Column {
        objectName: "invite-list"
        width: parent.width
        spacing: 0.375 * ThemeColors.rem

        Text {
            objectName: "invite-list-empty"
            visible: invitesTab.management.invitesEmptyText.length > 0
            width: parent.width
            text: invitesTab.management.invitesEmptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_dim
        }

        Repeater {
            model: invitesTab.management.invites
            delegate: ManagementInviteRow {
                width: parent ? parent.width : 0
                management: invitesTab.management
            }
        }
    }
}
