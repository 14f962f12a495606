// The server rail at the window's left edge: one item per saved server in rail order, a
// divider once there is a server, the add-server button and the settings button.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: serverRail

    required property ServerRailBinding rail

    color: ThemeColors.panel

    // The rail's right border.
    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: ThemeColors.border
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 0.75 * ThemeColors.rem
        anchors.bottomMargin: 0.75 * ThemeColors.rem
        anchors.rightMargin: 1
        spacing: 0.5 * ThemeColors.rem

        ListView {
            id: serverList

            objectName: "server-rail-scroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            // Room for the badges, which stand out over an item's top edge.
            topMargin: 3
            spacing: 0.5 * ThemeColors.rem
            boundsBehavior: Flickable.StopAtBounds
            model: serverRail.rail.servers
            delegate: RailItem {
                width: ListView.view.width
                rail: serverRail.rail
            }
        }

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 32
            Layout.preferredHeight: 1
            visible: serverList.count > 0
            color: ThemeColors.border_strong
        }

        // "rail-add-server": round, and a rounded square in the success colour under the
        // pointer.
        Rectangle {
            objectName: "rail-add-server"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            radius: addArea.containsMouse ? 14 : 24
            color: addArea.containsMouse ? ThemeColors.success : ThemeColors.control

            Icon {
                anchors.centerIn: parent
                name: "plus"
                size: 24
                color: addArea.containsMouse ? ThemeColors.on_accent : ThemeColors.success
            }

            MouseArea {
                id: addArea

                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: serverRail.rail.openAddServer()
            }
        }

        Rectangle {
            objectName: "rail-settings-btn"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 38
            Layout.preferredHeight: 38
            radius: 0.375 * ThemeColors.rem
            color: settingsArea.containsMouse ? ThemeColors.hover : "transparent"

            Icon {
                anchors.centerIn: parent
                name: "settings"
                size: 24
                color: settingsArea.containsMouse ? ThemeColors.text : ThemeColors.text_dim
            }

            MouseArea {
                id: settingsArea

                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: serverRail.rail.openSettings()
            }
        }
    }
}
