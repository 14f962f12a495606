// The frame every form dialog shares: a backdrop over the whole window (black at 60 %) whose
// click closes the dialog, and near the top the card of exactly `frameWidth` pixels with the
// header (title and close button) above the dialog's content. A click inside the card stays
// there. Content taller than the card's 680 px (or than the window leaves room for) is
// clipped to the card and scrolls inside it.
//
//   ModalFrame {
//       modal: controller.modal
//       title: "Add Server"
//       frameWidth: 420
//       Text { width: parent.width; ... }      // the content, a column with 12 px gaps
//   }
//
// The content items stand in a Column the width of the card's inside (`contentWidth`),
// under the header; each sets `width: parent.width` to fill it.
import QtQuick
import QtQuick.Controls
import Vessamy

MouseArea {
    id: frame

    required property ModalBinding modal
    property string title
    property real frameWidth: 400
    property string closeObjectName: "modal-close-btn"
    // Off for a body without a header (a member who is no longer there).
    property bool showHeader: true
    readonly property real maxCardHeight: 680
    readonly property real padding: ThemeColors.rem
    readonly property real contentWidth: frameWidth - 2 * padding - 2
    default property alias content: body.data

    objectName: "modal-backdrop"
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    acceptedButtons: Qt.LeftButton
    onClicked: frame.modal.closeModal()
    // The wheel scrolls nothing beneath the dialog.
    onWheel: (wheel) => wheel.accepted = true

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
    }

    Rectangle {
        id: card

        objectName: "modal-card"
        x: Math.round((frame.width - width) / 2)
        y: 56
        width: frame.frameWidth
        height: Math.min(body.implicitHeight + 2 * frame.padding + 2, frame.maxCardHeight,
                         Math.max(frame.height - y - frame.padding, 120))
        radius: 0.5 * ThemeColors.rem
        color: ThemeColors.panel
        border.width: 1
        border.color: ThemeColors.border_strong

        // Takes every click inside the card that no control took.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Flickable {
            id: scroller

            objectName: "modal-scroll"
            anchors.fill: parent
            anchors.margins: frame.padding + 1
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            ScrollBar.vertical: ScrollBar {
                policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            Column {
                id: body

                width: scroller.width
                spacing: 0.75 * ThemeColors.rem

                ModalHeader {
                    width: parent.width
                    visible: frame.showHeader
                    modal: frame.modal
                    title: frame.title
                    closeObjectName: frame.closeObjectName
                }
            }
        }
    }
}
