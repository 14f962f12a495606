// The status notice at the bottom right: a check in the success colour for information, a
// warning sign and a danger border for an error, then the notice's text as it came. A click
// dismisses it.
import QtQuick
import Vessamy

Rectangle {
    id: toast

    required property RootBinding root

    readonly property real paddingX: 0.875 * ThemeColors.rem
    readonly property real paddingY: 0.625 * ThemeColors.rem
    readonly property real gap: 0.5 * ThemeColors.rem
    readonly property real maxWidth: 380

    objectName: "toast-banner"
    width: Math.min(maxWidth, 2 * paddingX + toastIcon.width + gap + toastText.implicitWidth)
    height: Math.max(toastIcon.height, toastText.height) + 2 * paddingY
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.panel
    border.width: 1
    border.color: ThemeColors.colors[toast.root.toastBorderSlot]

    Icon {
        id: toastIcon

        objectName: "toast-icon"
        x: toast.paddingX
        anchors.verticalCenter: parent.verticalCenter
        name: toast.root.toastIcon
        size: 14
        color: ThemeColors.colors[toast.root.toastIconSlot]
    }

    Text {
        id: toastText

        objectName: "toast-text"
        x: toastIcon.x + toastIcon.width + toast.gap
        anchors.verticalCenter: parent.verticalCenter
        width: toast.width - x - toast.paddingX
        text: toast.root.toastText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: toast.root.dismissNotice()
    }
}
