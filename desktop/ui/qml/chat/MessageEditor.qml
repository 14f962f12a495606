// The inline editor in place of a body: the edit input (Enter saves) over "Save" and
// "Cancel".
import QtQuick
import QtQuick.Controls
import Vessamy

Column {
    id: editor

    required property ChatBinding chat
    required property FormInputs inputs
    required property int rowIndex

    spacing: 0.375 * ThemeColors.rem

    TextField {
        id: editInput

        objectName: ElementIds.of("edit-input", editor.rowIndex)
        width: editor.width
        text: editor.inputs.editMessageInput
        onTextEdited: editor.inputs.editMessageInput = text
        Keys.onReturnPressed: (event) => editor.inputs.enterPressed(FormInputs.EditMessage,
                                                                    event.modifiers)
        Keys.onEnterPressed: (event) => editor.inputs.enterPressed(FormInputs.EditMessage,
                                                                   event.modifiers)

        Connections {
            target: editor.inputs

            function onFocusRequested(target) {
                if (target === FormInputs.FocusEditMessage)
                    editInput.forceActiveFocus();
            }
        }
    }

    Row {
        spacing: 0.5 * ThemeColors.rem

        MessageEditButton {
            objectName: ElementIds.of("save-edit", editor.rowIndex)
            label: "Save"
            background: ThemeColors.accent
            foreground: ThemeColors.on_accent
            onActivated: editor.chat.saveEdit()
        }

        MessageEditButton {
            objectName: ElementIds.of("cancel-edit", editor.rowIndex)
            label: "Cancel"
            background: ThemeColors.control
            foreground: ThemeColors.text_muted
            onActivated: editor.chat.cancelEdit()
        }
    }
}
