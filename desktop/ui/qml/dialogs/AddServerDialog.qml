// "Add Server": the server's address (Enter adds it too) and an optional display name, and
// the button that saves the server, selects it and closes the dialog.
import QtQuick
import Vessamy

ModalFrame {
    id: dialog

    required property FormInputs inputs
    readonly property var view: dialog.modal.addServerForm

    title: view.title
    frameWidth: dialog.modal.frameWidth

    FormField {
        id: urlField

        width: parent.width
        view: dialog.view.url
        text: dialog.inputs.addServerUrlInput
        onEdited: (text) => dialog.inputs.addServerUrlInput = text
        onEntered: (modifiers) => dialog.inputs.enterPressed(FormInputs.AddServerUrl, modifiers)

        Connections {
            target: dialog.inputs

            function onFocusRequested(target) {
                if (target === FormInputs.FocusAddServerUrl)
                    urlField.input.forceActiveFocus();
            }
        }
    }

    FormField {
        width: parent.width
        view: dialog.view.name
        text: dialog.inputs.addServerNameInput
        onEdited: (text) => dialog.inputs.addServerNameInput = text
    }

    Item {
        width: parent.width
        implicitHeight: submit.implicitHeight

        DialogButton {
            id: submit

            objectName: dialog.view.submit.elementId
            anchors.right: parent.right
            label: dialog.view.submit.label
            onClicked: dialog.modal.addServerFromInput()
        }
    }
}
