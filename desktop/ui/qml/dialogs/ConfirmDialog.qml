// The four confirmations (delete a channel or a message, log out, remove a server): their
// own backdrop, centred card with a two-layer shadow, title, body, "Cancel" and the OK button
// in the danger colour. A click on the backdrop does nothing (Escape still closes); OK closes
// the dialog first and then acts on the ids the dialog showed.
import QtQuick
import Vessamy

Rectangle {
    id: dialog

    required property ModalBinding modal
    readonly property var view: dialog.modal.confirmation

    objectName: view.backdropId
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    color: Qt.rgba(0, 0, 0, 0.6)

    // Takes the clicks and the wheel beside the card, so that nothing under the dialog gets
    // them.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    // The shadow's two layers, black at 10 %: (0, 10) blur 15 spread -3 and (0, 4) blur 6
    // spread -4, drawn as soft-edged rounded shapes under the card.
    Rectangle {
        x: card.x + 3
        y: card.y + 10 - 3
        width: card.width - 6
        height: card.height + 6
        radius: card.radius + 7
        color: Qt.rgba(0, 0, 0, 0.1)
    }

    Rectangle {
        x: card.x + 4
        y: card.y + 4 - 1
        width: card.width - 8
        height: card.height + 2
        radius: card.radius + 3
        color: Qt.rgba(0, 0, 0, 0.1)
    }

    Rectangle {
        id: card

        objectName: "confirm-card"
        x: Math.round((dialog.width - width) / 2)
        y: Math.round((dialog.height - height) / 2)
        width: dialog.view.width
        height: column.implicitHeight + 2 * padding + 2
        radius: 0.5 * ThemeColors.rem
        color: ThemeColors.panel
        border.width: 1
        border.color: ThemeColors.border_strong

        readonly property real padding: 1.25 * ThemeColors.rem

        Column {
            id: column

            x: card.padding + 1
            y: card.padding + 1
            width: card.width - 2 * x
            spacing: 0.75 * ThemeColors.rem

            Text {
                objectName: "confirm-title"
                width: parent.width
                text: dialog.view.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: ThemeColors.rem
                font.weight: Font.DemiBold
                color: ThemeColors.text
            }

            Text {
                objectName: "confirm-body"
                width: parent.width
                text: dialog.view.body
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 0.875 * ThemeColors.rem
                color: ThemeColors.text_muted
            }

            Item {
                width: parent.width
                implicitHeight: buttons.implicitHeight + topPadding

                readonly property real topPadding: 0.5 * ThemeColors.rem

                Row {
                    id: buttons

                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 0.5 * ThemeColors.rem

                    DialogButton {
                        objectName: dialog.view.cancelId
                        label: dialog.view.cancelLabel
                        baseColor: ThemeColors.control
                        hoverColor: ThemeColors.hover
                        textColor: ThemeColors.text_secondary
                        fontSize: 0.75 * ThemeColors.rem
                        bold: false
                        paddingX: 0.75 * ThemeColors.rem
                        onClicked: dialog.modal.closeModal()
                    }

                    DialogButton {
                        objectName: dialog.view.okId
                        label: dialog.view.okLabel
                        baseColor: ThemeColors.danger
                        fontSize: 0.75 * ThemeColors.rem
                        paddingX: 0.75 * ThemeColors.rem
                        onClicked: dialog.modal.confirm(dialog.view.action, dialog.view.targetId,
                                                        dialog.view.allDevices)
                    }
                }
            }
        }
    }
}
