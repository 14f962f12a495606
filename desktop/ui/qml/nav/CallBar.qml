// The bar of a running voice call above the user card: where it is live, how many are in
// it, the first six of them, and the button that joins it in the web application.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: bar

    required property ChannelSidebarBinding sidebar

    objectName: "call-bar"
    implicitHeight: column.implicitHeight + ThemeColors.rem
    color: ThemeColors.background

    Rectangle {
        width: parent.width
        height: 1
        color: ThemeColors.border
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.leftMargin: 0.625 * ThemeColors.rem
        anchors.rightMargin: 0.625 * ThemeColors.rem
        anchors.topMargin: 0.5 * ThemeColors.rem
        anchors.bottomMargin: 0.5 * ThemeColors.rem
        spacing: 0.375 * ThemeColors.rem

        RowLayout {
            Layout.fillWidth: true

            Row {
                spacing: 0.375 * ThemeColors.rem

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "volume-2"
                    size: 12
                    color: ThemeColors.success
                }

                Text {
                    objectName: "call-bar-live"
                    text: bar.sidebar.callLiveText
                    textFormat: Text.PlainText
                    font.pixelSize: 0.75 * ThemeColors.rem
                    font.weight: Font.DemiBold
                    color: ThemeColors.success
                }
            }

            Item {
                Layout.fillWidth: true
            }

            Text {
                objectName: "call-bar-count"
                text: bar.sidebar.callCountText
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_dim
            }
        }

        Column {
            spacing: 0.125 * ThemeColors.rem

            Repeater {
                model: bar.sidebar.callParticipants

                CallParticipantLine {
                    required property string modelData
                    required property int index

                    objectName: "call-bar-person-" + index
                    name: modelData
                }
            }
        }

        Rectangle {
            objectName: bar.sidebar.texts.joinWebId
            Layout.fillWidth: true
            implicitHeight: joinRow.implicitHeight + 0.5 * ThemeColors.rem
            radius: 0.25 * ThemeColors.rem
            color: joinArea.containsMouse ? ThemeColors.accent_hover : ThemeColors.accent

            Row {
                id: joinRow

                anchors.centerIn: parent
                spacing: 0.375 * ThemeColors.rem

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "phone"
                    size: 12
                    color: ThemeColors.on_accent
                }

                Text {
                    text: bar.sidebar.texts.joinWebLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 0.75 * ThemeColors.rem
                    font.weight: Font.DemiBold
                    color: ThemeColors.on_accent
                }
            }

            MouseArea {
                id: joinArea

                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: bar.sidebar.joinCallFromBar(bar.sidebar.callChannelId)
            }
        }
    }
}
