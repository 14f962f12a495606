// The channel form: "Create Channel" (name, topic and the private choice) or "Edit Channel"
// (name and topic). The submit checks the name first and sends the form to the server.
import QtQuick
import Vessamy

ModalFrame {
    id: dialog

    required property FormInputs inputs
    readonly property var view: dialog.modal.channelForm

    title: view.title
    frameWidth: dialog.modal.frameWidth

    FormField {
        id: nameField

        width: parent.width
        view: dialog.view.name
        text: dialog.inputs.channelNameInput
        onEdited: (text) => dialog.inputs.channelNameInput = text

        Connections {
            target: dialog.inputs

            function onFocusRequested(target) {
                if (target === FormInputs.FocusChannelName)
                    nameField.input.forceActiveFocus();
            }
        }
    }

    FormField {
        width: parent.width
        view: dialog.view.topic
        text: dialog.inputs.channelTopicInput
        onEdited: (text) => dialog.inputs.channelTopicInput = text
    }

    // "toggle-private-ch": a click anywhere on the row flips the choice.
    Item {
        objectName: dialog.view.privateId
        width: parent.width
        visible: dialog.view.hasPrivateChoice
        implicitHeight: privateRow.implicitHeight

        Row {
            id: privateRow

            spacing: 0.5 * ThemeColors.rem

            CheckboxIndicator {
                anchors.verticalCenter: parent.verticalCenter
                view: dialog.view.checkbox
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.view.privateLabel
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_secondary
            }
        }

        MouseArea {
            anchors.fill: privateRow
            cursorShape: Qt.PointingHandCursor
            onClicked: dialog.modal.toggleChannelPrivate()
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
            onClicked: dialog.modal.saveChannel()
        }
    }
}
