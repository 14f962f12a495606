// One role of the member card: the checkbox (checked while the member has the role), the
// role's colour dot (muted when its colour does not read) and its name. A click gives or
// takes the role; the box follows once the server's update reaches the snapshot.
import QtQuick
import Vessamy

Rectangle {
    id: roleRow

    required property MemberCardBinding card
    required property string elementId
    required property string roleId
    required property string name
    required property bool hasColor
    required property color dotColor
    required property bool hasRole
    required property var checkbox
    required property string userId

    objectName: elementId
    implicitHeight: row.implicitHeight + 0.5 * ThemeColors.rem
    radius: 0.25 * ThemeColors.rem
    color: rowArea.containsMouse ? ThemeColors.hover : "transparent"

    Row {
        id: row

        x: 0.5 * ThemeColors.rem
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0.5 * ThemeColors.rem

        CheckboxIndicator {
            anchors.verticalCenter: parent.verticalCenter
            view: roleRow.checkbox
        }

        Rectangle {
            objectName: roleRow.elementId + "-dot"
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: roleRow.hasColor ? roleRow.dotColor : ThemeColors.text_muted
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: roleRow.name
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_secondary
        }
    }

    MouseArea {
        id: rowArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: roleRow.card.toggleRole(roleRow.userId, roleRow.roleId, roleRow.hasRole)
    }
}
