// The main window: its palette follows the theme, and its content is the root view.
import QtQuick
import QtQuick.Controls
import Vessamy

ApplicationWindow {
    id: window

    required property AppController controller

    // Opened by the launch code once its size and place are set.
    visible: false
    color: ThemeColors.background

    // The Basic style keeps a palette of its own; it follows the theme's.
    palette.window: ThemeColors.background
    palette.windowText: ThemeColors.text_secondary
    palette.base: ThemeColors.field
    palette.alternateBase: ThemeColors.panel
    palette.text: ThemeColors.text_secondary
    palette.placeholderText: ThemeColors.text_dim
    palette.button: ThemeColors.control
    palette.buttonText: ThemeColors.text
    palette.brightText: ThemeColors.on_accent
    palette.highlight: ThemeColors.accent
    palette.highlightedText: ThemeColors.on_accent
    palette.link: ThemeColors.accent_hover
    palette.toolTipBase: ThemeColors.panel
    palette.toolTipText: ThemeColors.text
    palette.light: ThemeColors.hover
    palette.midlight: ThemeColors.selected
    palette.mid: ThemeColors.border
    palette.dark: ThemeColors.border_strong
    palette.shadow: "black"
    palette.disabled.windowText: ThemeColors.text_dim
    palette.disabled.text: ThemeColors.text_dim
    palette.disabled.buttonText: ThemeColors.text_dim

    font.pixelSize: ThemeColors.rem

    RootView {
        anchors.fill: parent
        controller: window.controller
    }
}
