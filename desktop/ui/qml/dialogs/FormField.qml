// One labelled input of a dialog form: the label (0.75 rem, muted) above the kit's text
// input, 4 px apart. A field without a label shows the input alone.
import QtQuick
import Vessamy

Column {
    id: field

    // {inputId, label, placeholder}, as the view rules give them.
    required property var view
    property alias input: textInput
    property alias text: textInput.text

    signal edited(string text)
    signal entered(int modifiers)

    spacing: 0.25 * ThemeColors.rem

    Text {
        width: parent.width
        visible: field.view.label.length > 0
        text: field.view.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_muted
    }

    FormTextInput {
        id: textInput

        objectName: field.view.inputId
        width: parent.width
        placeholderText: field.view.placeholder
        onTextEdited: field.edited(text)
        onEntered: (modifiers) => field.entered(modifiers)
    }
}
