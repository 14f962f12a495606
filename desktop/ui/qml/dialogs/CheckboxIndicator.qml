// The 16 px box of an option row, as the view rules draw it: empty and bordered, or filled
// with the accent and a check mark. The row around it takes the click.
import QtQuick
import Vessamy

Rectangle {
    id: box

    // {checked, backgroundSlot, borderSlot, showsCheck, icon}
    required property var view

    width: 16
    height: 16
    radius: 0.25 * ThemeColors.rem
    color: ThemeColors.colors[box.view.backgroundSlot]
    border.width: 1
    border.color: ThemeColors.colors[box.view.borderSlot]

    Icon {
        anchors.centerIn: parent
        visible: box.view.showsCheck
        name: box.view.icon
        size: 12
        color: ThemeColors.on_accent
    }
}
