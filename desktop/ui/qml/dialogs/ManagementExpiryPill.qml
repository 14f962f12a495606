// One expiry choice of the invite form, sharing the row equally with the others: filled in
// the accent while chosen, else plain and lit under the pointer. A click chooses it.
import QtQuick
import Vessamy

Rectangle {
    id: pill

    required property ManagementBinding management
    required property string elementId
    required property string label
    // Below 0 for Never.
    required property int hours
    required property bool selected

    objectName: elementId
    implicitHeight: pillLabel.implicitHeight + 0.75 * ThemeColors.rem
    radius: 0.25 * ThemeColors.rem
    color: selected ? ThemeColors.accent
                    : (pillArea.containsMouse ? ThemeColors.hover : ThemeColors.background)

    Text {
        id: pillLabel

        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width)
        text: pill.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 0.75 * ThemeColors.rem
        color: pill.selected ? ThemeColors.on_accent : ThemeColors.text_muted
    }

    MouseArea {
        id: pillArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.management.selectInviteExpiry(pill.hours)
    }
}
