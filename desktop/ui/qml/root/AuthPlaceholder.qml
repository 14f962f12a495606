// Stands where the sign-in screen goes until it is built.
import QtQuick
import Vessamy

Item {
    objectName: "auth-placeholder"

    Text {
        anchors.centerIn: parent
        text: qsTr("Sign In")
        textFormat: Text.PlainText
        font.pixelSize: 1.5 * ThemeColors.rem
        font.weight: Font.DemiBold
        color: ThemeColors.text_muted
    }
}
