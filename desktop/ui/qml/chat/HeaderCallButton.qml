// The header's call button: "Call", or "Call ({})" in the success colour while the channel
// has a live call; it always opens the call page for the channel it was drawn for.
import QtQuick
import Vessamy

Rectangle {
    id: button

    required property ChatBinding chat

    objectName: "hdr-call-btn"
    implicitWidth: content.implicitWidth + ThemeColors.rem
    implicitHeight: 28
    radius: 0.375 * ThemeColors.rem
    color: button.chat.callLive ? ThemeColors.success
                                : (area.containsMouse ? ThemeColors.hover : "transparent")

    readonly property color foreground: button.chat.callLive
                                        ? ThemeColors.on_accent
                                        : (area.containsMouse ? ThemeColors.text
                                                              : ThemeColors.text_muted)

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 0.25 * ThemeColors.rem

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "phone"
            size: 12
            color: button.foreground
        }

        Text {
            objectName: "hdr-call-label"
            anchors.verticalCenter: parent.verticalCenter
            text: button.chat.callLabel
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            font.weight: button.chat.callLive ? 600 : 400
            color: button.foreground
        }
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.chat.joinCall(button.chat.channelId)
    }
}
