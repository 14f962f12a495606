// The banner over a timeline that is not at the present: "Viewing older messages" and the
// "Jump to Present" button.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: banner

    required property ChatBinding chat

    objectName: "older-banner"
    implicitHeight: bannerRow.implicitHeight + 0.75 * ThemeColors.rem + 1
    color: ThemeColors.accent_tint

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: ThemeColors.border
    }

    RowLayout {
        id: bannerRow

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -0.5
        anchors.leftMargin: ThemeColors.rem
        anchors.rightMargin: ThemeColors.rem

        Text {
            objectName: "older-banner-text"
            Layout.fillWidth: true
            text: banner.chat.olderBannerText
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text
        }

        Rectangle {
            objectName: "jump-present-btn"
            implicitWidth: jumpLabel.implicitWidth + 1.25 * ThemeColors.rem
            implicitHeight: jumpLabel.implicitHeight + 0.25 * ThemeColors.rem
            radius: 0.25 * ThemeColors.rem
            color: ThemeColors.accent

            Text {
                id: jumpLabel

                anchors.centerIn: parent
                text: banner.chat.jumpToPresentLabel
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                font.weight: 600
                color: ThemeColors.on_accent
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: banner.chat.jumpToPresent()
            }
        }
    }
}
