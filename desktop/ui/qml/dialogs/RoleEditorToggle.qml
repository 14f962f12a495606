// One permission toggle of the role editor: its checkbox and label in a 195 px box, lit
// under the pointer; a click flips that flag of the editor alone.
import QtQuick
import Vessamy

Rectangle {
    id: toggle

    required property ManagementBinding management
    required property string elementId
    required property string key
    required property string label
    required property bool checked
    // The checkbox as the view rules draw it.
    required property var checkbox

    objectName: elementId
    width: 195
    implicitHeight: Math.max(box.height, toggleLabel.implicitHeight) + 0.5 * ThemeColors.rem
    radius: 0.25 * ThemeColors.rem
    color: toggleArea.containsMouse ? ThemeColors.hover : ThemeColors.background

    CheckboxIndicator {
        id: box

        objectName: toggle.elementId + "-box"
        anchors.verticalCenter: parent.verticalCenter
        x: 0.5 * ThemeColors.rem
        view: toggle.checkbox
    }

    Text {
        id: toggleLabel

        anchors.verticalCenter: parent.verticalCenter
        anchors.left: box.right
        anchors.leftMargin: 0.5 * ThemeColors.rem
        anchors.right: parent.right
        anchors.rightMargin: 0.5 * ThemeColors.rem
        text: toggle.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_secondary
    }

    MouseArea {
        id: toggleArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.management.toggleRolePermission(toggle.key)
    }
}
