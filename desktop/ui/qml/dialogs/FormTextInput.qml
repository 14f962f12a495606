// The kit's single-line text input of the dialogs and the sign-in screen: a field with its
// placeholder, an accent border while focused and, for a masked input with the toggle, the
// eye button inside it that shows or hides the typed text.
//
// Bound to one input of FormInputs by its user: `text: inputs.xInput`, `onTextEdited:
// inputs.xInput = text`, and Enter through `onEntered`.
import QtQuick
import QtQuick.Controls
import Vessamy

TextField {
    id: input

    property bool masked: false
    property bool maskToggle: false
    // Whether a masked text is shown as typed; the toggle's own state, like the cursor's.
    property bool revealed: false

    // Enter (or the keypad's Enter) with the modifiers held.
    signal entered(int modifiers)

    implicitHeight: 36
    leftPadding: 0.625 * ThemeColors.rem
    rightPadding: maskButton.visible ? maskButton.width + 0.5 * ThemeColors.rem
                                     : 0.625 * ThemeColors.rem
    font.pixelSize: 0.875 * ThemeColors.rem
    color: ThemeColors.text
    placeholderTextColor: ThemeColors.text_dim
    selectionColor: ThemeColors.accent
    selectedTextColor: ThemeColors.on_accent
    selectByMouse: true
    echoMode: input.masked && !input.revealed ? TextInput.Password : TextInput.Normal
    // The platform's input method neither predicts nor remembers a masked text (Qt itself
    // copies nothing out of a password field).
    inputMethodHints: input.masked ? Qt.ImhHiddenText | Qt.ImhNoPredictiveText
                                   | Qt.ImhSensitiveData : Qt.ImhNone

    background: Rectangle {
        radius: 0.375 * ThemeColors.rem
        color: ThemeColors.field
        border.width: 1
        border.color: input.activeFocus ? ThemeColors.accent : ThemeColors.border_strong
    }

    Keys.onReturnPressed: (event) => input.entered(event.modifiers)
    Keys.onEnterPressed: (event) => input.entered(event.modifiers)

    Rectangle {
        id: maskButton

        objectName: input.objectName + "-mask-toggle"
        visible: input.masked && input.maskToggle
        anchors.right: parent.right
        anchors.rightMargin: 0.25 * ThemeColors.rem
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        radius: 0.25 * ThemeColors.rem
        color: maskArea.containsMouse ? ThemeColors.hover : "transparent"

        Icon {
            anchors.centerIn: parent
            name: input.revealed ? "eye-off" : "eye"
            size: 14
            color: maskArea.containsMouse ? ThemeColors.text : ThemeColors.text_dim
        }

        MouseArea {
            id: maskArea

            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: input.revealed = !input.revealed
        }
    }
}
