// The header of one presence group of the member list ("ONLINE — 3"); a group after the
// first stands 0.5 rem below the one before.
import QtQuick
import Vessamy

Item {
    id: groupHeader

    required property string header
    required property int groupIndex
    readonly property real gap: groupIndex > 0 ? 0.375 * ThemeColors.rem : 0

    implicitHeight: gap + label.implicitHeight + 0.5 * ThemeColors.rem

    Text {
        id: label

        objectName: "mem-grp-" + groupHeader.groupIndex
        x: 0.5 * ThemeColors.rem
        y: groupHeader.gap + 0.25 * ThemeColors.rem
        width: groupHeader.width - ThemeColors.rem
        clip: true
        text: groupHeader.header
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        font.weight: Font.DemiBold
        color: ThemeColors.text_dim
    }
}
