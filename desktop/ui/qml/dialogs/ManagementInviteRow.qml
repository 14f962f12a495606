// One invite generated in this run: its code and uses on the left, "Copy" and "Hide" on the
// right. Hiding only drops the row; the invite stays valid on the server.
import QtQuick
import Vessamy

Rectangle {
    id: inviteRow

    required property ManagementBinding management
    required property string elementId
    required property string copyId
    required property string dismissId
    required property string code
    required property string usesText

    objectName: elementId
    implicitHeight: Math.max(texts.implicitHeight, buttons.implicitHeight) + ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.background
    border.width: 1
    border.color: ThemeColors.border

    Column {
        id: texts

        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 0.75 * ThemeColors.rem
        anchors.right: buttons.left
        anchors.rightMargin: 0.5 * ThemeColors.rem

        Text {
            objectName: inviteRow.elementId + "-code"
            width: parent.width
            text: inviteRow.code
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 0.875 * ThemeColors.rem
            font.weight: Font.Bold
            color: ThemeColors.text
        }

        Text {
            objectName: inviteRow.elementId + "-uses"
            text: inviteRow.usesText
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_dim
        }
    }

    Row {
        id: buttons

        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 0.75 * ThemeColors.rem
        spacing: 0.375 * ThemeColors.rem

        SettingsButton {
            objectName: inviteRow.copyId
            label: qsTr("Copy")
            horizontalPadding: 0.625 * ThemeColors.rem
            verticalPadding: 0.25 * ThemeColors.rem
            radius: 0.25 * ThemeColors.rem
            textColor: ThemeColors.text
            onClicked: inviteRow.management.copyInviteCode(inviteRow.code)
        }

        SettingsButton {
            objectName: inviteRow.dismissId
            label: qsTr("Hide")
            horizontalPadding: 0.5 * ThemeColors.rem
            verticalPadding: 0.25 * ThemeColors.rem
            radius: 0.25 * ThemeColors.rem
            textColor: ThemeColors.text_dim
            onClicked: inviteRow.management.hideInvite(inviteRow.code)
        }
    }
}
