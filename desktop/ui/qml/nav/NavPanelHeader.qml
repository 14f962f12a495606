// The header of the search and pins panels: the title, and the close button that brings
// the member list back into the panel.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: header

    required property string title
    required property string closeId

    signal closeClicked()

    implicitHeight: 48
    color: "transparent"

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: ThemeColors.border
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 0.75 * ThemeColors.rem
        anchors.rightMargin: 0.75 * ThemeColors.rem
        anchors.bottomMargin: 1

        Text {
            Layout.fillWidth: true
            clip: true
            text: header.title
            textFormat: Text.PlainText
            font.pixelSize: 0.875 * ThemeColors.rem
            font.weight: Font.DemiBold
            color: ThemeColors.text
        }

        NavIconButton {
            objectName: header.closeId
            implicitWidth: 24
            implicitHeight: 24
            icon: "x"
            onClicked: header.closeClicked()
        }
    }
}
