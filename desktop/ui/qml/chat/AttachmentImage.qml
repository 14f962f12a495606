// A fetched inline image, at most 360 x 280 px, drawn from its file in the media cache; a
// click opens it in the image viewer.
import QtQuick
import Vessamy

Rectangle {
    id: box

    required property ChatBinding chat
    required property var attachment

    // The picture's size shrunk, never grown, to fit 360 x 280.
    readonly property real scale: picture.implicitWidth > 0 && picture.implicitHeight > 0
                                  ? Math.min(1, 360 / picture.implicitWidth,
                                             280 / picture.implicitHeight)
                                  : 1

    width: picture.status === Image.Ready ? picture.implicitWidth * box.scale + 2 : 120
    height: picture.status === Image.Ready ? picture.implicitHeight * box.scale + 2 : 80
    radius: 0.375 * ThemeColors.rem
    clip: true
    color: "transparent"
    border.width: 1
    border.color: ThemeColors.border

    Image {
        id: picture

        x: 1
        y: 1
        width: parent.width - 2
        height: parent.height - 2
        source: box.attachment.imageUrl
        asynchronous: true
        // Decoded no larger than twice the box, for sharp drawing on dense screens.
        sourceSize.width: 720
        sourceSize.height: 560
        fillMode: Image.PreserveAspectFit
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: box.chat.openImage(box.attachment.mediaKey, box.attachment.mediaKind,
                                      box.attachment.fileName)
    }
}
