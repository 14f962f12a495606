// Stands where the channel sidebar, the chat pane and the right panel go until they are
// built, with a minimal composer: its text is the app's composer input, Enter sends, and a
// paste of files or an image goes through the composer's paste hook.
import QtQuick
import QtQuick.Controls
import Vessamy

Item {
    id: chat

    required property FormInputs inputs
    required property ComposerBinding composer

    objectName: "chat-placeholder"

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: ThemeColors.rem
        height: composerInput.implicitHeight + 2
        radius: 0.5 * ThemeColors.rem
        color: ThemeColors.field
        border.width: 1
        border.color: ThemeColors.border_strong

        TextArea {
            id: composerInput

            objectName: "composer-input"
            anchors.fill: parent
            anchors.margins: 1
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: ThemeColors.text_secondary
            background: null
            text: chat.inputs.composerInput
            onTextChanged: chat.inputs.composerInput = text
            Keys.onPressed: (event) => {
                if (event.matches(StandardKey.Paste)) {
                    event.accepted = chat.composer.paste();
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    if (!(event.modifiers & Qt.ShiftModifier)) {
                        chat.inputs.enterPressed(FormInputs.Composer, event.modifiers);
                        event.accepted = true;
                    }
                }
            }

            Connections {
                target: chat.inputs

                function onFocusRequested(target) {
                    if (target === FormInputs.FocusComposer)
                        composerInput.forceActiveFocus();
                }
            }
        }
    }
}
