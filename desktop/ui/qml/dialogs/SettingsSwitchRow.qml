// One switch of the settings: its label and the On/Off pill; a click anywhere on the row
// flips the setting.
import QtQuick
import Vessamy

Item {
    id: switchRow

    required property SettingsBinding settings
    required property string elementId
    required property string label
    required property int setting
    required property bool on
    required property string pillText
    required property int pillSlot
    required property int pillTextSlot

    objectName: elementId
    implicitHeight: Math.max(switchLabel.implicitHeight, pill.height) + 0.5 * ThemeColors.rem

    Text {
        id: switchLabel

        anchors.left: parent.left
        anchors.right: pill.left
        anchors.rightMargin: 0.5 * ThemeColors.rem
        anchors.verticalCenter: parent.verticalCenter
        text: switchRow.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_secondary
    }

    Rectangle {
        id: pill

        objectName: switchRow.elementId + "-pill"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: pillLabel.implicitWidth + ThemeColors.rem
        height: pillLabel.implicitHeight + 0.25 * ThemeColors.rem
        radius: height / 2
        color: ThemeColors.colors[switchRow.pillSlot]

        Text {
            id: pillLabel

            anchors.centerIn: parent
            text: switchRow.pillText
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.colors[switchRow.pillTextSlot]
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: switchRow.settings.toggleSwitch(switchRow.setting)
    }
}
