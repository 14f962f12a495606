// The image viewer: the cached image on a backdrop of black at 84 %, at most 1080 by 680
// pixels, and under it the file name, "Open Externally" (the system's program for the file;
// the viewer stays open) and "Close". A click on the backdrop closes it; a click on the
// image or its bar does not.
import QtQuick
import Vessamy

MouseArea {
    id: dialog

    required property ModalBinding modal
    readonly property var view: dialog.modal.lightbox
    readonly property real padding: 1.5 * ThemeColors.rem

    objectName: view.backdropId
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    acceptedButtons: Qt.LeftButton
    onClicked: dialog.modal.closeModal()
    // The wheel scrolls nothing beneath the viewer.
    onWheel: (wheel) => wheel.accepted = true

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.84)
    }

    Column {
        id: column

        x: Math.round((dialog.width - width) / 2)
        y: Math.round((dialog.height - height) / 2)
        spacing: 0.75 * ThemeColors.rem

        Rectangle {
            id: imageBox

            objectName: dialog.view.imageBoxId
            x: Math.round((column.width - width) / 2)
            width: image.width
            height: image.height
            radius: 0.375 * ThemeColors.rem
            color: "transparent"
            clip: true

            // The image's own size, shrunk to fit 1080 by 680 and the window.
            readonly property real maxWidth: Math.min(dialog.view.maxWidth,
                                                      dialog.width - 2 * dialog.padding)
            readonly property real maxHeight: Math.min(dialog.view.maxHeight,
                                                       dialog.height - 2 * dialog.padding
                                                       - bar.height - column.spacing)
            readonly property real scale: image.implicitWidth > 0 && image.implicitHeight > 0
                ? Math.min(1, maxWidth / image.implicitWidth, maxHeight / image.implicitHeight)
                : 1

            Image {
                id: image

                objectName: "lightbox-img"
                width: implicitWidth * imageBox.scale
                height: implicitHeight * imageBox.scale
                source: dialog.view.hasImage ? dialog.view.imageUrl : ""
                fillMode: Image.PreserveAspectFit
                asynchronous: false
                smooth: true
                mipmap: true
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
            }
        }

        Item {
            id: bar

            objectName: dialog.view.barId
            x: Math.round((column.width - width) / 2)
            width: barRow.implicitWidth
            height: barRow.implicitHeight

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
            }

            Row {
                id: barRow

                spacing: 0.75 * ThemeColors.rem

                Text {
                    objectName: "lightbox-name"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, dialog.width / 2)
                    elide: Text.ElideMiddle
                    text: dialog.view.fileName
                    textFormat: Text.PlainText
                    font.pixelSize: 0.75 * ThemeColors.rem
                    color: ThemeColors.text
                }

                // Drawn without its handler while the file is not loaded.
                DialogButton {
                    objectName: dialog.view.openExternalId
                    anchors.verticalCenter: parent.verticalCenter
                    label: dialog.view.openExternalLabel
                    enabled: dialog.view.canOpen
                    opacity: enabled ? 1 : 0.5
                    baseColor: ThemeColors.control
                    textColor: ThemeColors.text
                    fontSize: 0.75 * ThemeColors.rem
                    bold: false
                    paddingX: 0.625 * ThemeColors.rem
                    radius: 0.25 * ThemeColors.rem
                    paddingY: 0.25 * ThemeColors.rem
                    onClicked: dialog.modal.openExternally(dialog.view.openTarget)
                }

                DialogButton {
                    objectName: dialog.view.closeId
                    anchors.verticalCenter: parent.verticalCenter
                    label: dialog.view.closeLabel
                    fontSize: 0.75 * ThemeColors.rem
                    bold: false
                    paddingX: 0.625 * ThemeColors.rem
                    radius: 0.25 * ThemeColors.rem
                    paddingY: 0.25 * ThemeColors.rem
                    onClicked: dialog.modal.closeModal()
                }
            }
        }
    }
}
