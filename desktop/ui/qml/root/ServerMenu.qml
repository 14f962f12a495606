// The context menu of a rail item's server: a backdrop over the whole window that closes it,
// and the card with the server's name, its items and a divider. A click inside the card but
// outside its items leaves the menu open.
import QtQuick
import Qt.labs.qmlmodels
import Vessamy

MouseArea {
    id: serverMenu

    required property RootBinding root

    objectName: "server-ctx-backdrop"
    // A click is the primary button's; a secondary press goes through to what lies beneath,
    // so that another rail item opens its own menu in place of this one.
    acceptedButtons: Qt.LeftButton
    onClicked: serverMenu.root.closeServerMenu()

    Rectangle {
        objectName: "server-ctx-card"
        x: 76
        y: 48
        width: 210
        height: rows.implicitHeight + 2 * padding
        radius: 0.375 * ThemeColors.rem
        color: ThemeColors.panel
        border.width: 1
        border.color: ThemeColors.border_strong

        readonly property real padding: 0.375 * ThemeColors.rem

        // Takes the clicks between the items, so that they never reach the backdrop.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: rows

            x: parent.padding
            y: parent.padding
            width: parent.width - 2 * parent.padding
            spacing: 0.125 * ThemeColors.rem

            Repeater {
                model: serverMenu.root.serverMenuRows
                delegate: DelegateChooser {
                    role: "kind"

                    DelegateChoice {
                        roleValue: RootBinding.HeadingRow

                        MenuHeading {
                            width: rows.width
                        }
                    }

                    DelegateChoice {
                        roleValue: RootBinding.DividerRow

                        MenuDivider {
                            width: rows.width
                        }
                    }

                    DelegateChoice {
                        roleValue: RootBinding.ItemRow

                        ContextMenuItem {
                            width: rows.width
                            onActivated: (action, serverId, serverName, connected) =>
                                serverMenu.run(action, serverId, serverName, connected)
                        }
                    }
                }
            }
        }
    }

    // Runs an item's action with what its row held when it was drawn.
    function run(action: int, serverId: string, serverName: string, connected: bool) {
        switch (action) {
        case RootBinding.ToggleConnection:
            root.toggleServerConnection(serverId, connected);
            break;
        case RootBinding.ServerSettings:
            root.openServerSettings(serverId);
            break;
        case RootBinding.Logout:
            root.openLogoutConfirm(serverId, false);
            break;
        case RootBinding.LogoutAll:
            root.openLogoutConfirm(serverId, true);
            break;
        case RootBinding.RemoveServer:
            root.openRemoveServerConfirm(serverId, serverName);
            break;
        }
    }
}
