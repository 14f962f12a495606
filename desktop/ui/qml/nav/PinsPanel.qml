// The pinned messages of the selected channel, 300 px wide: the loading or empty line and
// the pinned messages held.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: pinsPanel

    required property RightPanelBinding panel

    objectName: "pins-panel"
    color: ThemeColors.panel

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: ThemeColors.border
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0

        NavPanelHeader {
            Layout.fillWidth: true
            title: pinsPanel.panel.texts.pinsTitle
            closeId: pinsPanel.panel.texts.pinsCloseId
            onCloseClicked: pinsPanel.panel.closePanel()
        }

        Flickable {
            id: list

            objectName: "pinned-list-scroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: pinColumn.implicitHeight + 1.25 * ThemeColors.rem
            boundsBehavior: Flickable.StopAtBounds

            ScrollBar.vertical: ScrollBar {}

            Column {
                id: pinColumn

                x: 0.625 * ThemeColors.rem
                y: 0.625 * ThemeColors.rem
                width: list.width - 1.25 * ThemeColors.rem
                spacing: 0.5 * ThemeColors.rem

                Text {
                    objectName: "pins-status"
                    visible: pinsPanel.panel.pinsStatus.length > 0
                    text: pinsPanel.panel.pinsStatus
                    textFormat: Text.PlainText
                    font.pixelSize: 0.75 * ThemeColors.rem
                    color: ThemeColors.text_dim
                }

                Repeater {
                    model: pinsPanel.panel.pins

                    PinnedItem {
                        width: pinColumn.width
                        panel: pinsPanel.panel
                    }
                }
            }
        }
    }
}
