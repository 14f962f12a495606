// A menu's heading: the name of what the menu is for.
import QtQuick
import Vessamy

Item {
    id: heading

    required property string label
    required property int colorSlot

    implicitHeight: headingText.implicitHeight + 0.5 * ThemeColors.rem

    Text {
        id: headingText

        anchors.verticalCenter: parent.verticalCenter
        x: 0.625 * ThemeColors.rem
        width: parent.width - 1.25 * ThemeColors.rem
        text: heading.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 0.75 * ThemeColors.rem
        font.weight: Font.DemiBold
        color: ThemeColors.colors[heading.colorSlot]
    }
}
