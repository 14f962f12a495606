// One role of the role list: its colour dot, its name and the trash button. The row opens
// the role in the editor (selected background while it is there, also under the pointer);
// the trash deletes the role at once without opening it.
import QtQuick
import Vessamy

Rectangle {
    id: roleRow

    required property ManagementBinding management
    required property string elementId
    required property string deleteId
    required property string roleId
    required property string name
    required property color dotColor
    required property bool selected

    objectName: elementId
    implicitHeight: Math.max(roleName.implicitHeight, deleteButton.height) + 0.75 * ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: selected ? ThemeColors.selected
                    : (rowArea.containsMouse ? ThemeColors.hover : "transparent")

    MouseArea {
        id: rowArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: roleRow.management.openRoleEditor(roleRow.roleId)
    }

    Rectangle {
        id: dot

        objectName: roleRow.elementId + "-dot"
        anchors.verticalCenter: parent.verticalCenter
        x: 0.5 * ThemeColors.rem
        width: 8
        height: 8
        radius: 4
        color: roleRow.dotColor
    }

    Text {
        id: roleName

        anchors.verticalCenter: parent.verticalCenter
        anchors.left: dot.right
        anchors.leftMargin: 0.375 * ThemeColors.rem
        anchors.right: deleteButton.left
        anchors.rightMargin: 0.375 * ThemeColors.rem
        text: roleRow.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        clip: true
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text
    }

    // Over the row's own click area, so that its click stays here.
    Rectangle {
        id: deleteButton

        objectName: roleRow.deleteId
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 0.5 * ThemeColors.rem
        width: 18
        height: 18
        radius: 0.25 * ThemeColors.rem
        color: "transparent"

        Icon {
            anchors.centerIn: parent
            name: "trash"
            size: 14
            color: deleteArea.containsMouse ? ThemeColors.danger : ThemeColors.text_dim
        }

        MouseArea {
            id: deleteArea

            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: roleRow.management.deleteRole(roleRow.roleId)
        }
    }
}
