// One member of the direct-message picker: the display name over "@username", and the
// message icon at the right end; lit under the pointer. A click opens the conversation.
import QtQuick
import Vessamy

Rectangle {
    id: pickRow

    required property DmPickerBinding picker
    required property string elementId
    required property string userId
    required property string displayName
    required property string handle
    required property string icon

    objectName: elementId
    implicitHeight: names.implicitHeight + 0.75 * ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: rowArea.containsMouse ? ThemeColors.hover : "transparent"

    Column {
        id: names

        anchors.left: parent.left
        anchors.leftMargin: 0.625 * ThemeColors.rem
        anchors.right: messageIcon.left
        anchors.rightMargin: 0.5 * ThemeColors.rem
        anchors.verticalCenter: parent.verticalCenter

        Text {
            width: parent.width
            text: pickRow.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 0.875 * ThemeColors.rem
            color: ThemeColors.text
        }

        Text {
            width: parent.width
            text: pickRow.handle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_dim
        }
    }

    Icon {
        id: messageIcon

        anchors.right: parent.right
        anchors.rightMargin: 0.625 * ThemeColors.rem
        anchors.verticalCenter: parent.verticalCenter
        name: pickRow.icon
        size: 16
        color: ThemeColors.accent
    }

    MouseArea {
        id: rowArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: pickRow.picker.openDm(pickRow.userId)
    }
}
