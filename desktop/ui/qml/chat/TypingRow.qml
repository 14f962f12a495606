// Who is typing in the channel; the row keeps its 20 px while nobody is.
import QtQuick
import Vessamy

Item {
    id: typing

    property string text

    objectName: "typing-row"
    implicitHeight: 20

    Text {
        objectName: "typing-text"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: ThemeColors.rem
        anchors.rightMargin: ThemeColors.rem
        visible: typing.text.length > 0
        text: typing.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_dim
    }
}
