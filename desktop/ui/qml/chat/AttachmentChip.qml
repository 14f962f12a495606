// One pending attachment of the composer, "pend-att-{i}": its icon, name and status
// ("Uploading...", its size, or the upload's error on a danger border), and its remove
// button "rm-att-{i}".
import QtQuick
import Vessamy

Rectangle {
    id: chip

    required property ChatBinding chat
    required property int index
    required property string localId
    required property string fileName
    required property string icon
    required property string statusText
    required property int statusSlot
    required property int borderSlot

    objectName: ElementIds.of("pend-att", chip.index)
    implicitWidth: chipRow.implicitWidth + 1.25 * ThemeColors.rem
    implicitHeight: chipRow.implicitHeight + 0.5 * ThemeColors.rem
    radius: 0.25 * ThemeColors.rem
    color: ThemeColors.control
    border.width: 1
    border.color: ThemeColors.colors[chip.borderSlot]

    Row {
        id: chipRow

        anchors.centerIn: parent
        spacing: 0.5 * ThemeColors.rem

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.icon
            size: 12
            color: ThemeColors.accent
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter

            Text {
                objectName: ElementIds.of("pend-att-name", chip.index)
                text: chip.fileName
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text
            }

            Text {
                objectName: ElementIds.of("pend-att-status", chip.index)
                text: chip.statusText
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.colors[chip.statusSlot]
            }
        }

        Rectangle {
            objectName: ElementIds.of("rm-att", chip.index)
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 0.25 * ThemeColors.rem
            color: "transparent"

            Icon {
                anchors.centerIn: parent
                name: "x"
                size: 12
                color: removeArea.containsMouse ? ThemeColors.danger : ThemeColors.text_dim
            }

            MouseArea {
                id: removeArea

                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: chip.chat.removeAttachment(chip.localId)
            }
        }
    }
}
