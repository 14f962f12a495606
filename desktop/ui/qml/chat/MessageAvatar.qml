// The author's round avatar: the cached picture when the app holds it, else the initials on
// the author's colour.
import QtQuick
import Vessamy

Rectangle {
    id: avatar

    required property int rowIndex
    required property color background
    required property string path
    required property string initials

    objectName: ElementIds.of("msg-avatar", avatar.rowIndex)
    implicitWidth: 36
    implicitHeight: 36
    radius: 18
    color: avatar.background

    Text {
        anchors.centerIn: parent
        visible: !picture.loaded
        text: avatar.initials
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        font.weight: 700
        color: ThemeColors.on_accent
    }

    RoundImage {
        id: picture

        objectName: ElementIds.of("msg-avatar-img", avatar.rowIndex)
        anchors.fill: parent
        visible: avatar.path.length > 0 && loaded
        source: avatar.path
    }
}
