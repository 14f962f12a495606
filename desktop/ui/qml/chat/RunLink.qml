// A link of a body line, underlined in the accent; a click hands its destination (not its
// text) to the app, which opens web links only.
import QtQuick
import Vessamy

Text {
    id: link

    required property ChatBinding chat
    required property var run
    required property real maxWidth
    required property real fontSize
    property bool heavy: false

    width: Math.min(implicitWidth, maxWidth)
    rightPadding: 2
    text: link.run.text
    textFormat: Text.PlainText
    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    font.pixelSize: link.fontSize
    font.weight: link.run.bold || link.heavy ? 700 : 400
    font.italic: link.run.italic
    font.underline: true
    color: ThemeColors.accent_hover

    MouseArea {
        anchors.fill: parent
        anchors.rightMargin: 2
        cursorShape: Qt.PointingHandCursor
        onClicked: link.chat.openLink(link.run.url)
    }
}
