// One banned user: the name line and, when the ban has one, its reason unchanged below it;
// "Unban" lifts the ban at once, without confirmation.
import QtQuick
import Vessamy

Rectangle {
    id: banRow

    required property ManagementBinding management
    required property string elementId
    required property string unbanId
    required property string userId
    required property string nameLine
    required property string reason
    required property bool hasReason

    objectName: elementId
    implicitHeight: Math.max(texts.implicitHeight, unbanButton.implicitHeight) + 1.25 * ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.background
    border.width: 1
    border.color: ThemeColors.border

    Column {
        id: texts

        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 0.625 * ThemeColors.rem
        anchors.right: unbanButton.left
        anchors.rightMargin: 0.5 * ThemeColors.rem

        Text {
            objectName: banRow.elementId + "-name"
            width: parent.width
            text: banRow.nameLine
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 0.75 * ThemeColors.rem
            font.weight: Font.DemiBold
            color: ThemeColors.text
        }

        Text {
            objectName: banRow.elementId + "-reason"
            visible: banRow.hasReason
            width: parent.width
            text: banRow.reason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_dim
        }
    }

    SettingsButton {
        id: unbanButton

        objectName: banRow.unbanId
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 0.625 * ThemeColors.rem
        label: qsTr("Unban")
        horizontalPadding: 0.625 * ThemeColors.rem
        verticalPadding: 0.25 * ThemeColors.rem
        radius: 0.25 * ThemeColors.rem
        textColor: ThemeColors.success
        onClicked: banRow.management.unbanUser(banRow.userId)
    }
}
