// "Create Category": the category's name and the button that creates it (a blank name does
// nothing). The input has no Enter action.
import QtQuick
import Vessamy

ModalFrame {
    id: dialog

    required property FormInputs inputs
    readonly property var view: dialog.modal.createCategoryForm

    title: view.title
    frameWidth: dialog.modal.frameWidth

    FormField {
        id: nameField

        width: parent.width
        view: dialog.view.name
        text: dialog.inputs.categoryNameInput
        onEdited: (text) => dialog.inputs.categoryNameInput = text

        Connections {
            target: dialog.inputs

            function onFocusRequested(target) {
                if (target === FormInputs.FocusCategoryName)
                    nameField.input.forceActiveFocus();
            }
        }
    }

    Item {
        width: parent.width
        implicitHeight: submit.implicitHeight

        DialogButton {
            id: submit

            objectName: dialog.view.submit.elementId
            anchors.right: parent.right
            label: dialog.view.submit.label
            onClicked: dialog.modal.createCategory()
        }
    }
}
