// The report form for a message or a member: the reason, and "Submit Report" in the danger
// colour, which reports what the form was opened for.
import QtQuick
import Vessamy

ModalFrame {
    id: dialog

    required property FormInputs inputs
    readonly property var view: dialog.modal.reportForm

    title: view.title
    frameWidth: dialog.modal.frameWidth

    FormField {
        width: parent.width
        view: dialog.view.reason
        text: dialog.inputs.reportReasonInput
        onEdited: (text) => dialog.inputs.reportReasonInput = text
    }

    Item {
        width: parent.width
        implicitHeight: submit.implicitHeight

        DialogButton {
            id: submit

            objectName: dialog.view.submit.elementId
            anchors.right: parent.right
            label: dialog.view.submit.label
            baseColor: ThemeColors.danger
            fontSize: 0.75 * ThemeColors.rem
            onClicked: dialog.modal.submitReport(dialog.view.forMessage, dialog.view.targetId)
        }
    }
}
