// One tab of the server settings' strip: filled in the accent while it is the stored tab,
// plain muted text otherwise (lit under the pointer). A click selects it, also when active.
import QtQuick
import Vessamy

Rectangle {
    id: tabButton

    required property ManagementBinding management
    required property string elementId
    required property string label
    required property int tab
    required property bool active

    objectName: elementId
    implicitWidth: tabLabel.implicitWidth + 1.5 * ThemeColors.rem
    implicitHeight: tabLabel.implicitHeight + 0.75 * ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: active ? ThemeColors.accent : (tabArea.containsMouse ? ThemeColors.hover : "transparent")

    Text {
        id: tabLabel

        anchors.centerIn: parent
        text: tabButton.label
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        font.weight: tabButton.active ? Font.DemiBold : Font.Normal
        color: tabButton.active ? ThemeColors.on_accent
                                : (tabArea.containsMouse ? ThemeColors.text : ThemeColors.text_muted)
    }

    MouseArea {
        id: tabArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tabButton.management.selectTab(tabButton.tab)
    }
}
