// The modal host, in the root view's "modal-layer": it loads the one open dialog by the kind
// the modal binding reads from the app's ModalState, and nothing at all while none is open.
// Opening another dialog replaces it. Every dialog is an overlay item over the whole window,
// never a Qt popup: the confirmations' backdrop must take a click and do nothing.
//
// The settings and server-management dialogs take the controller, for their own bindings:
//   SettingsModal { required property AppController controller }
//   ServerManagementModal { required property AppController controller }
import QtQuick
import Vessamy

Item {
    id: host

    required property AppController controller
    readonly property ModalBinding modal: controller.modal

    Loader {
        id: dialog

        anchors.fill: parent
        sourceComponent: {
            switch (host.modal.kind) {
            case ModalBinding.AddServer:
                return addServerDialog;
            case ModalBinding.ChannelForm:
                return channelFormDialog;
            case ModalBinding.Confirmation:
                return confirmDialog;
            case ModalBinding.CreateCategory:
                return createCategoryDialog;
            case ModalBinding.DmPicker:
                return dmPickerDialog;
            case ModalBinding.MemberCard:
                return memberCardDialog;
            case ModalBinding.ReportForm:
                return reportFormDialog;
            case ModalBinding.ServerManagement:
                return serverManagementModal;
            case ModalBinding.Settings:
                return settingsModal;
            case ModalBinding.Lightbox:
                return lightboxDialog;
            default:
                return null;
            }
        }
    }

    Component {
        id: addServerDialog

        AddServerDialog {
            modal: host.modal
            inputs: host.controller.inputs
        }
    }

    Component {
        id: channelFormDialog

        ChannelFormDialog {
            modal: host.modal
            inputs: host.controller.inputs
        }
    }

    Component {
        id: confirmDialog

        ConfirmDialog {
            modal: host.modal
        }
    }

    Component {
        id: createCategoryDialog

        CreateCategoryDialog {
            modal: host.modal
            inputs: host.controller.inputs
        }
    }

    Component {
        id: dmPickerDialog

        DmPickerDialog {
            modal: host.modal
            inputs: host.controller.inputs
        }
    }

    Component {
        id: memberCardDialog

        MemberCardDialog {
            modal: host.modal
        }
    }

    Component {
        id: reportFormDialog

        ReportFormDialog {
            modal: host.modal
            inputs: host.controller.inputs
        }
    }

    Component {
        id: serverManagementModal

        ServerManagementModal {
            controller: host.controller
        }
    }

    Component {
        id: settingsModal

        SettingsModal {
            controller: host.controller
        }
    }

    Component {
        id: lightboxDialog

        LightboxDialog {
            modal: host.modal
        }
    }
}
