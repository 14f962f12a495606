// The server settings dialog of the active server: in the modal frame, its title with the
// local label, the tab strip of the tabs the user's permissions allow, and the stored tab's
// content. Without an active server entry, the narrower frame around nothing.
import QtQuick
import Vessamy

ModalFrame {
    id: managementModal

    required property AppController controller
    readonly property ManagementBinding management: controller.management

    modal: controller.modal
    title: management.title
    frameWidth: management.frameWidth

    // The tab strip, over a bottom border.
    Item {
        objectName: "mgmt-tabs"
        visible: managementModal.management.drawable
        width: parent.width
        implicitHeight: tabRow.implicitHeight + 0.5 * ThemeColors.rem + 1

        Row {
            id: tabRow

            spacing: 0.25 * ThemeColors.rem

            Repeater {
                model: managementModal.management.tabs
                delegate: ManagementTabButton {
                    management: managementModal.management
                }
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: ThemeColors.border
        }
    }

    Loader {
        id: tabContent

        width: parent.width
        active: managementModal.management.drawable
        sourceComponent: {
            switch (managementModal.management.tab) {
            case 1:
                return rolesTab;
            case 2:
                return invitesTab;
            case 3:
                return bansTab;
            case 4:
                return reportsTab;
            default:
                return overviewTab;
            }
        }
    }

    Component {
        id: overviewTab

        ManagementOverviewTab {
            width: tabContent.width
            management: managementModal.management
            inputs: managementModal.controller.inputs
        }
    }

    Component {
        id: rolesTab

        ManagementRolesTab {
            width: tabContent.width
            management: managementModal.management
            inputs: managementModal.controller.inputs
        }
    }

    Component {
        id: invitesTab

        InvitesTab {
            width: tabContent.width
            management: managementModal.management
            inputs: managementModal.controller.inputs
        }
    }

    Component {
        id: bansTab

        BansTab {
            width: tabContent.width
            management: managementModal.management
        }
    }

    Component {
        id: reportsTab

        ReportsTab {
            width: tabContent.width
            management: managementModal.management
        }
    }
}
