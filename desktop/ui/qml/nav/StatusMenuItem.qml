// One presence choice of the status menu: its dot in the presence colour and its label.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: item

    required property string elementId
    required property string label
    required property int status
    required property int dotSlot

    signal chosen(int status)

    objectName: elementId
    implicitHeight: content.implicitHeight + 0.5 * ThemeColors.rem
    radius: 0.25 * ThemeColors.rem
    color: area.containsMouse ? ThemeColors.hover : "transparent"

    RowLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 0.5 * ThemeColors.rem
        anchors.rightMargin: 0.5 * ThemeColors.rem
        spacing: 0.5 * ThemeColors.rem

        Rectangle {
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: ThemeColors.colors[item.dotSlot]
        }

        Text {
            Layout.fillWidth: true
            text: item.label
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_secondary
        }
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: item.chosen(item.status)
    }
}
