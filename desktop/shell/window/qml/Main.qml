import QtQuick
import QtQuick.Controls
import Vessamy

ApplicationWindow {
    id: window

    // Opened by the launch code once its size and place are set.
    visible: false

    palette.window: Theme.window
    palette.windowText: Theme.windowText
    palette.base: Theme.base
    palette.alternateBase: Theme.alternateBase
    palette.text: Theme.text
    palette.placeholderText: Theme.placeholderText
    palette.button: Theme.button
    palette.buttonText: Theme.buttonText
    palette.brightText: Theme.brightText
    palette.highlight: Theme.highlight
    palette.highlightedText: Theme.highlightedText
    palette.link: Theme.link
    palette.toolTipBase: Theme.toolTipBase
    palette.toolTipText: Theme.toolTipText
    palette.light: Theme.light
    palette.midlight: Theme.midlight
    palette.mid: Theme.mid
    palette.dark: Theme.dark
    palette.shadow: Theme.shadow
    palette.disabled.windowText: Theme.mutedText
    palette.disabled.text: Theme.mutedText
    palette.disabled.buttonText: Theme.mutedText

    // The root view takes this place.
    Item {
        objectName: "korvel-root"
        anchors.fill: parent

        Label {
            anchors.centerIn: parent
            text: window.title
            textFormat: Text.PlainText
            font.pixelSize: 28
            color: window.palette.placeholderText
        }
    }
}
