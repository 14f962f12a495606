// The main area while the active server has a token but no state yet: "Connecting to {}..."
// or, once its session check has ended with it disconnected, "Disconnected from {}" with a
// "Reconnect" button.
import QtQuick
import Vessamy

Item {
    id: connectionMessage

    required property RootBinding root

    objectName: "connection-message"

    Column {
        anchors.centerIn: parent
        spacing: 0.75 * ThemeColors.rem

        Text {
            objectName: "connection-text"
            anchors.horizontalCenter: parent.horizontalCenter
            text: connectionMessage.root.connectionText
            textFormat: Text.PlainText
            font.pixelSize: ThemeColors.rem
            color: ThemeColors.text_muted
        }

        Rectangle {
            objectName: "reconnect-main-btn"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: connectionMessage.root.showReconnect
            width: reconnectLabel.implicitWidth + 2 * ThemeColors.rem
            height: reconnectLabel.implicitHeight + ThemeColors.rem
            radius: 0.375 * ThemeColors.rem
            color: ThemeColors.accent

            Text {
                id: reconnectLabel

                anchors.centerIn: parent
                text: qsTr("Reconnect")
                textFormat: Text.PlainText
                font.pixelSize: 0.875 * ThemeColors.rem
                font.weight: Font.DemiBold
                color: ThemeColors.on_accent
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: connectionMessage.root.reconnect()
            }
        }
    }
}
