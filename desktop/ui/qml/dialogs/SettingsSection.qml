// One section of the settings dialog: a bordered box in the background colour with its
// title in small dim capitals, and the section's rows below it.
import QtQuick
import Vessamy

Rectangle {
    id: section

    // None for the version section.
    property string title
    property real spacing: 0.5 * ThemeColors.rem
    readonly property real padding: 0.75 * ThemeColors.rem
    default property alias content: body.data

    implicitHeight: body.implicitHeight + 2 * padding
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.background
    border.width: 1
    border.color: ThemeColors.border

    Column {
        id: body

        x: section.padding
        y: section.padding
        width: section.width - 2 * section.padding
        spacing: section.spacing

        Text {
            visible: section.title.length > 0
            text: section.title
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            font.weight: Font.DemiBold
            color: ThemeColors.text_dim
        }
    }
}
