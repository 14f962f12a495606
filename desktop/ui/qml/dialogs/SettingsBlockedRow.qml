// One blocked user of the active server: the label and its "Unblock" button; the dialog
// stays open, and the row goes once the server's reply updates the list.
import QtQuick
import Vessamy

Item {
    id: blockedRow

    required property SettingsBinding settings
    required property string elementId
    required property string buttonId
    required property string userId
    required property string label

    objectName: elementId
    implicitHeight: Math.max(blockedLabel.implicitHeight, unblockButton.implicitHeight)

    Text {
        id: blockedLabel

        anchors.left: parent.left
        anchors.right: unblockButton.left
        anchors.rightMargin: 0.5 * ThemeColors.rem
        anchors.verticalCenter: parent.verticalCenter
        text: blockedRow.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_secondary
    }

    SettingsButton {
        id: unblockButton

        objectName: blockedRow.buttonId
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("Unblock")
        horizontalPadding: 0.5 * ThemeColors.rem
        verticalPadding: 0.125 * ThemeColors.rem
        radius: 0.25 * ThemeColors.rem
        textColor: ThemeColors.accent_hover
        onClicked: blockedRow.settings.unblockUser(blockedRow.userId)
    }
}
