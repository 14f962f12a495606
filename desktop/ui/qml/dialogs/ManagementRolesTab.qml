// The Roles tab: the role list ("+ New Role" and one row per role of the server, in its
// order) beside the role editor: the name, the ten colour swatches, the twelve permission
// toggles and "Create Role" / "Update Role".
import QtQuick
import Vessamy

Item {
    id: rolesTab

    required property ManagementBinding management
    required property FormInputs inputs

    objectName: "mgmt-roles"
    implicitHeight: Math.max(roleList.height, editor.implicitHeight)

    SettingsScrollColumn {
        id: roleList

        objectName: "roles-list-scroll"
        width: 190
        height: implicitHeight
        maxHeight: 440
        spacing: 0.25 * ThemeColors.rem

        SettingsButton {
            objectName: "role-new-btn"
            width: parent.width
            label: qsTr("+ New Role")
            horizontalPadding: 0.625 * ThemeColors.rem
            verticalPadding: 0.375 * ThemeColors.rem
            textColor: ThemeColors.accent_hover
            fontWeight: Font.DemiBold
            onClicked: rolesTab.management.openRoleEditor("")
        }

        Repeater {
            model: rolesTab.management.roles
            delegate: RoleEditorListRow {
                width: roleList.width
                management: rolesTab.management
            }
        }
    }

    Column {
        id: editor

        objectName: "role-editor"
        anchors.left: roleList.right
        anchors.leftMargin: 0.75 * ThemeColors.rem
        anchors.right: parent.right
        spacing: 0.625 * ThemeColors.rem

        FormTextInput {
            objectName: "role-name-input"
            width: parent.width
            placeholderText: qsTr("Role name")
            text: rolesTab.inputs.roleNameInput
            onTextEdited: rolesTab.inputs.roleNameInput = text
        }

        Flow {
            objectName: "role-swatches"
            width: parent.width
            spacing: 0.375 * ThemeColors.rem

            Repeater {
                model: rolesTab.management.swatches
                delegate: RoleEditorSwatch {
                    management: rolesTab.management
                }
            }
        }

        Flow {
            objectName: "role-permissions"
            width: parent.width
            spacing: 0.375 * ThemeColors.rem

            Repeater {
                model: rolesTab.management.permissions
                delegate: RoleEditorToggle {
                    management: rolesTab.management
                }
            }
        }

        Item {
            width: parent.width
            implicitHeight: saveRole.implicitHeight

            SettingsButton {
                id: saveRole

                objectName: "save-role-btn"
                anchors.right: parent.right
                label: rolesTab.management.saveRoleLabel
                horizontalPadding: ThemeColors.rem
                color: ThemeColors.accent
                textColor: ThemeColors.on_accent
                fontWeight: Font.DemiBold
                onClicked: rolesTab.management.saveRole()
            }
        }
    }
}
