// What stands above the first row: the load-older button while older messages exist, and the
// welcome block while no message is shown and none is loading.
import QtQuick
import Vessamy

Column {
    id: head

    required property ChatBinding chat

    Item {
        width: head.width
        height: loadOlder.height + 0.75 * ThemeColors.rem
        visible: head.chat.loadOlderVisible

        Rectangle {
            id: loadOlder

            objectName: "load-older-btn"
            anchors.horizontalCenter: parent.horizontalCenter
            width: loadOlderLabel.implicitWidth + 1.5 * ThemeColors.rem
            height: loadOlderLabel.implicitHeight + 0.75 * ThemeColors.rem
            radius: 0.375 * ThemeColors.rem
            color: loadOlderArea.containsMouse ? ThemeColors.hover : ThemeColors.control
            border.width: 1
            border.color: ThemeColors.border_strong

            Text {
                id: loadOlderLabel

                objectName: "load-older-label"
                anchors.centerIn: parent
                text: head.chat.loadOlderLabel
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_secondary
            }

            MouseArea {
                id: loadOlderArea

                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: head.chat.loadOlder()
            }
        }
    }

    Column {
        objectName: "chat-welcome"
        x: ThemeColors.rem
        width: head.width - 2 * ThemeColors.rem
        topPadding: 2 * ThemeColors.rem
        bottomPadding: 2 * ThemeColors.rem
        spacing: 0.25 * ThemeColors.rem
        visible: head.chat.welcomeVisible

        Text {
            objectName: "welcome-title"
            width: parent.width
            text: head.chat.welcomeTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 1.125 * ThemeColors.rem
            font.weight: 700
            color: ThemeColors.text
        }

        Text {
            objectName: "welcome-hint"
            width: parent.width
            text: head.chat.welcomeHint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 0.875 * ThemeColors.rem
            color: ThemeColors.text_dim
        }
    }
}
