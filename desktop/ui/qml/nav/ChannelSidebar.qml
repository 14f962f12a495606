// The channel sidebar of the active server, 244 px wide between the rail and the chat: the
// server's name with its management buttons, the banner once loaded, the scrolling rows
// (uncategorised channels, category sections, direct messages), the call bar, the status
// menu while open and the user card. Without a drawable server it is an empty panel.
import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Vessamy

Rectangle {
    id: channelSidebar

    required property ChannelSidebarBinding sidebar
    required property FormInputs inputs

    objectName: "channel-sidebar"
    implicitWidth: 244
    color: ThemeColors.panel

    Rectangle {
        visible: channelSidebar.sidebar.drawable
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: ThemeColors.border
    }

    ColumnLayout {
        visible: channelSidebar.sidebar.drawable
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        Rectangle {
            objectName: "channel-sidebar-header"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            color: "transparent"

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: ThemeColors.border
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 0.75 * ThemeColors.rem
                anchors.rightMargin: 0.75 * ThemeColors.rem
                anchors.bottomMargin: 1
                spacing: 0.25 * ThemeColors.rem

                Text {
                    objectName: "sb-server-name"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    clip: true
                    text: channelSidebar.sidebar.serverName
                    textFormat: Text.PlainText
                    font.pixelSize: 0.875 * ThemeColors.rem
                    font.weight: Font.DemiBold
                    color: ThemeColors.text
                }

                NavIconButton {
                    objectName: "sb-new-cat-btn"
                    visible: channelSidebar.sidebar.showNewCategoryButton
                    icon: "folder-plus"
                    onClicked: channelSidebar.sidebar.openCreateCategory()
                }

                NavIconButton {
                    objectName: "sb-new-ch-btn"
                    visible: channelSidebar.sidebar.showNewChannelButton
                    icon: "plus"
                    onClicked: channelSidebar.sidebar.openNewChannel()
                }

                NavIconButton {
                    objectName: "sb-mgmt-btn"
                    visible: channelSidebar.sidebar.showManagementButton
                    icon: "sliders-horizontal"
                    onClicked: channelSidebar.sidebar.openServerManagement()
                }
            }
        }

        // The banner, scaled to cover its strip.
        Item {
            objectName: "sidebar-banner"
            visible: channelSidebar.sidebar.bannerSource.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: 76
            clip: true

            Image {
                anchors.fill: parent
                anchors.bottomMargin: 1
                source: channelSidebar.sidebar.bannerSource
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: ThemeColors.border
            }
        }

        ListView {
            id: rows

            objectName: "channel-sidebar-scroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 0.5 * ThemeColors.rem
            bottomMargin: 0.5 * ThemeColors.rem
            leftMargin: 0.5 * ThemeColors.rem
            rightMargin: 0.5 * ThemeColors.rem
            spacing: 0.125 * ThemeColors.rem
            boundsBehavior: Flickable.StopAtBounds
            model: channelSidebar.sidebar.rows

            readonly property real rowWidth: width - leftMargin - rightMargin

            delegate: DelegateChooser {
                role: "kind"

                DelegateChoice {
                    roleValue: ChannelSidebarBinding.ChannelKind

                    ChannelRow {
                        width: rows.rowWidth
                        sidebar: channelSidebar.sidebar
                    }
                }

                DelegateChoice {
                    roleValue: ChannelSidebarBinding.CategoryKind

                    CategoryHeader {
                        width: rows.rowWidth
                        sidebar: channelSidebar.sidebar
                    }
                }

                DelegateChoice {
                    roleValue: ChannelSidebarBinding.DmHeaderKind

                    DmSectionHeader {
                        width: rows.rowWidth
                        sidebar: channelSidebar.sidebar
                    }
                }

                DelegateChoice {
                    roleValue: ChannelSidebarBinding.DmKind

                    DmRow {
                        width: rows.rowWidth
                        sidebar: channelSidebar.sidebar
                    }
                }
            }
        }

        CallBar {
            visible: channelSidebar.sidebar.callBarVisible
            Layout.fillWidth: true
            sidebar: channelSidebar.sidebar
        }

        Loader {
            Layout.fillWidth: true
            active: channelSidebar.sidebar.statusMenuOpen
            visible: active
            sourceComponent: StatusMenu {
                sidebar: channelSidebar.sidebar
                inputs: channelSidebar.inputs
            }
        }

        UserCard {
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            sidebar: channelSidebar.sidebar
        }
    }
}
