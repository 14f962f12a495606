// A dialog's header row: its title (wrapped, never cut) and the close button, which always
// closes whatever dialog is open.
import QtQuick
import Vessamy

Item {
    id: header

    required property ModalBinding modal
    property string title
    property string closeObjectName: "modal-close-btn"

    implicitHeight: Math.max(titleText.implicitHeight, closeButton.height)

    Text {
        id: titleText

        anchors.left: parent.left
        anchors.right: closeButton.left
        anchors.rightMargin: 0.5 * ThemeColors.rem
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: ThemeColors.rem
        font.weight: Font.DemiBold
        color: ThemeColors.text
    }

    Rectangle {
        id: closeButton

        objectName: header.closeObjectName
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        radius: 0.375 * ThemeColors.rem
        color: closeArea.containsMouse ? ThemeColors.hover : "transparent"

        Icon {
            anchors.centerIn: parent
            name: "x"
            size: 14
            color: closeArea.containsMouse ? ThemeColors.text : ThemeColors.text_dim
        }

        MouseArea {
            id: closeArea

            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: header.modal.closeModal()
        }
    }
}
