// One colour choice of the role editor: a 20 px disc, ringed in the text colour while it is
// the editor's colour; a click makes it the role's colour.
import QtQuick
import Vessamy

Rectangle {
    id: swatch

    required property ManagementBinding management
    required property string elementId
    required property string colorText
    required property color fill
    required property bool ringed

    objectName: elementId
    width: 20
    height: 20
    radius: 10
    color: fill
    border.width: ringed ? 2 : 0
    border.color: ThemeColors.text

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: swatch.management.setRoleColor(swatch.colorText)
    }
}
