// One field of the sign-in form: its label over the kit's input, bound both ways to the
// field's input of FormInputs (by the property's name). The password is masked with the
// show/hide toggle and taken as typed. Enter submits: through the input's own subscription,
// or, for the server name, which has none, through the screen's submit.
import QtQuick
import Vessamy

Column {
    id: field

    required property AuthBinding auth
    required property FormInputs inputs
    required property string inputId
    required property string label
    required property string placeholder
    required property bool masked
    required property bool maskToggle
    required property bool enterSubmits
    required property int input
    required property string inputProperty
    required property bool subscribed

    spacing: 0.25 * ThemeColors.rem

    Text {
        width: parent.width
        text: field.label
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_muted
    }

    FormTextInput {
        objectName: field.inputId
        width: parent.width
        placeholderText: field.placeholder
        masked: field.masked
        maskToggle: field.maskToggle
        text: field.inputs[field.inputProperty]
        onTextEdited: field.inputs[field.inputProperty] = text
        onEntered: (modifiers) => {
            if (!field.enterSubmits)
                return;
            if (field.subscribed)
                field.inputs.enterPressed(field.input, modifiers);
            else
                field.auth.submit();
        }
    }
}
