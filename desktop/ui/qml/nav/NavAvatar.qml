// A round avatar: the loaded picture cut round, else the initials on the avatar colour, and
// the presence dot over its bottom right edge (1 px outside it, ringed in the panel colour).
import QtQuick
import Vessamy

Item {
    id: avatar

    property string path
    property string initials
    property color fill
    property int presenceSlot: 0
    property int dotSize: 9

    implicitWidth: 28
    implicitHeight: 28

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: avatar.fill
        visible: !picture.loaded

        Text {
            objectName: "avatar-initials"
            anchors.centerIn: parent
            text: avatar.initials
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            font.weight: Font.Bold
            color: ThemeColors.on_accent
        }
    }

    RoundImage {
        id: picture

        anchors.fill: parent
        source: avatar.path
        visible: loaded
    }

    Rectangle {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: -1
        anchors.bottomMargin: -1
        width: avatar.dotSize
        height: avatar.dotSize
        radius: width / 2
        color: ThemeColors.colors[avatar.presenceSlot]
        border.width: 2
        border.color: ThemeColors.panel
    }
}
