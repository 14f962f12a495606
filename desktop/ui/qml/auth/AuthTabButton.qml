// One tab of the sign-in screen: the selected one on the selected background in bold text,
// the other in dim text that brightens under the pointer. A click selects the tab, also the
// one already selected (which clears the sign-in error).
import QtQuick
import Vessamy

Rectangle {
    id: tabButton

    required property AuthBinding auth
    required property string elementId
    required property string label
    required property int tab
    required property bool selected

    objectName: elementId
    implicitHeight: tabLabel.implicitHeight + 0.75 * ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: selected ? ThemeColors.selected : "transparent"

    Text {
        id: tabLabel

        anchors.centerIn: parent
        text: tabButton.label
        textFormat: Text.PlainText
        font.pixelSize: 0.875 * ThemeColors.rem
        font.weight: tabButton.selected ? Font.DemiBold : Font.Normal
        color: tabButton.selected ? ThemeColors.text
                                  : (tabArea.containsMouse ? ThemeColors.text_secondary
                                                           : ThemeColors.text_dim)
    }

    MouseArea {
        id: tabArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tabButton.auth.selectTab(tabButton.tab)
    }
}
