// The composer row: the attach button, the message text area that grows from one line to
// six, and the send button. Enter sends; Shift+Enter and Control+Enter put a line break in
// the text; a paste of files or an image is attached through the composer's paste hook.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: composerRow

    required property ChatBinding chat
    required property FormInputs inputs
    required property ComposerBinding composer

    objectName: "composer-row"
    implicitHeight: rowLayout.implicitHeight + 0.75 * ThemeColors.rem
    radius: 0.5 * ThemeColors.rem
    color: ThemeColors.panel
    border.width: 1
    border.color: ThemeColors.colors[composerRow.chat.composerBorderSlot]

    FontMetrics {
        id: metrics

        font: composerInput.font
    }

    RowLayout {
        id: rowLayout

        anchors.fill: parent
        anchors.margins: 0.375 * ThemeColors.rem
        spacing: 0.375 * ThemeColors.rem

        ComposerButton {
            objectName: "composer-attach-btn"
            Layout.alignment: Qt.AlignBottom
            iconName: "paperclip"
            usable: composerRow.chat.attachEnabled
            opacity: usable ? 1 : 0.4
            iconColor: !usable ? ThemeColors.text_dim
                               : (hovered ? ThemeColors.text : ThemeColors.text_muted)
            color: usable && hovered ? ThemeColors.hover : "transparent"
            onActivated: composerRow.chat.attachFiles()
        }

        ScrollView {
            id: scroller

            // One line is as tall as the buttons; the area grows by lines up to its limit.
            readonly property real linePadding: Math.max(0, (34 - metrics.lineSpacing) / 2)
            readonly property real maxHeight: composerRow.chat.composerMaxLines
                                              * metrics.lineSpacing + 2 * linePadding

            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignBottom
            Layout.preferredHeight: Math.min(composerInput.implicitHeight, maxHeight)
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            TextArea {
                id: composerInput

                objectName: "composer-input"
                topPadding: scroller.linePadding
                bottomPadding: scroller.linePadding
                leftPadding: 0.25 * ThemeColors.rem
                rightPadding: 0.25 * ThemeColors.rem
                enabled: composerRow.chat.inputEnabled
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pixelSize: 0.875 * ThemeColors.rem
                color: ThemeColors.text
                placeholderText: composerRow.chat.composerPlaceholder
                placeholderTextColor: ThemeColors.text_dim
                background: null
                text: composerRow.inputs.composerInput
                onTextChanged: composerRow.inputs.composerInput = text
                Keys.onPressed: (event) => {
                    if (event.matches(StandardKey.Paste)) {
                        event.accepted = composerRow.composer.paste();
                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        if (event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier)) {
                            composerInput.remove(composerInput.selectionStart,
                                                 composerInput.selectionEnd);
                            composerInput.insert(composerInput.cursorPosition, "\n");
                        } else {
                            composerRow.inputs.enterPressed(FormInputs.Composer, event.modifiers);
                        }
                        event.accepted = true;
                    }
                }

                Connections {
                    target: composerRow.inputs

                    function onFocusRequested(target) {
                        if (target === FormInputs.FocusComposer)
                            composerInput.forceActiveFocus();
                    }
                }
            }
        }

        ComposerButton {
            objectName: "composer-send-btn"
            Layout.alignment: Qt.AlignBottom
            iconName: "send-horizontal"
            usable: composerRow.chat.sendReady
            iconColor: usable ? ThemeColors.on_accent : ThemeColors.text_dim
            color: !usable ? ThemeColors.control
                           : (hovered ? ThemeColors.accent_hover : ThemeColors.accent)
            onActivated: composerRow.chat.send()
        }
    }
}
