// "Start Direct Message": the filter and the members that match it (the user never), in the
// server's order, in a list that scrolls beyond 320 px. A row's click opens the
// conversation; the picker closes once it has opened.
import QtQuick
import QtQuick.Controls
import Vessamy

ModalFrame {
    id: dialog

    required property FormInputs inputs
    readonly property DmPickerBinding picker: dialog.modal.dmPicker

    title: picker.title
    frameWidth: dialog.modal.frameWidth

    FormTextInput {
        id: filterInput

        objectName: dialog.picker.filterInputId
        width: parent.width
        placeholderText: dialog.picker.filterPlaceholder
        text: dialog.inputs.dmFilterInput
        onTextEdited: dialog.inputs.dmFilterInput = text
        onEntered: (modifiers) => dialog.inputs.enterPressed(FormInputs.DmFilter, modifiers)

        Connections {
            target: dialog.inputs

            function onFocusRequested(target) {
                if (target === FormInputs.FocusDmFilter)
                    filterInput.forceActiveFocus();
            }
        }
    }

    ListView {
        id: list

        objectName: dialog.picker.listId
        width: parent.width
        height: Math.min(contentHeight, dialog.picker.listMaxHeight)
        visible: count > 0
        clip: true
        spacing: 0.25 * ThemeColors.rem
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.picker.rows
        ScrollBar.vertical: ScrollBar {
            policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }
        delegate: DmPickRow {
            width: ListView.view.width
            picker: dialog.picker
        }
    }
}
