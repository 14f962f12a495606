// The window's content, "korvel-root": the main row (the server rail, then the main area),
// and over it, in this order, the server context menu, the modal host and the status toast.
// Files dragged over the window light the composer's drop hint and are attached when dropped.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: rootView

    required property AppController controller
    readonly property RootBinding root: controller.root

    objectName: "korvel-root"
    color: ThemeColors.background

    DropArea {
        anchors.fill: parent
        onEntered: (drag) => {
            if (!drag.hasUrls) {
                drag.accepted = false;
                return;
            }
            drag.accept(Qt.CopyAction);
            rootView.root.setFileDragHover(true);
        }
        onExited: rootView.root.setFileDragHover(false)
        onDropped: (drop) => {
            rootView.root.dropFiles(drop.urls);
            drop.accept(Qt.CopyAction);
        }
    }

    RowLayout {
        id: mainRow

        anchors.fill: parent
        spacing: 0

        ServerRail {
            Layout.fillHeight: true
            Layout.preferredWidth: 72
            rail: rootView.controller.rail
        }

        Loader {
            id: mainArea

            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (rootView.root.mainArea) {
                case RootBinding.Chat:
                    return chatArea;
                case RootBinding.Connection:
                    return connectionArea;
                default:
                    return signInArea;
                }
            }
        }
    }

    Component {
        id: chatArea

        // The main row of the chat: the channel sidebar, the chat pane filling the width and,
        // while the member sidebar is on, the right-hand panel.
        RowLayout {
            spacing: 0

            ChannelSidebar {
                Layout.fillHeight: true
                Layout.preferredWidth: implicitWidth
                sidebar: rootView.controller.sidebar
                inputs: rootView.controller.inputs
            }

            ChatPane {
                chat: rootView.controller.chat
                inputs: rootView.controller.inputs
                composer: rootView.controller.composer
            }

            RightPanel {
                visible: rootView.root.showRightPanel
                Layout.fillHeight: true
                Layout.preferredWidth: implicitWidth
                members: rootView.controller.members
                panel: rootView.controller.rightPanel
                inputs: rootView.controller.inputs
            }
        }
    }

    Component {
        id: connectionArea

        ConnectionMessage {
            root: rootView.root
        }
    }

    Component {
        id: signInArea

        AuthScreen {
            auth: rootView.controller.auth
            inputs: rootView.controller.inputs
        }
    }

    ServerMenu {
        anchors.fill: parent
        visible: rootView.root.serverMenuOpen
        root: rootView.root
    }

    // The modal host's place: over the menu, under the toast.
    Item {
        id: modalLayer

        objectName: "modal-layer"
        anchors.fill: parent

        ModalHost {
            anchors.fill: parent
            controller: rootView.controller
        }
    }

    StatusToast {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 20
        anchors.bottomMargin: 20
        visible: rootView.root.toastVisible
        root: rootView.root
    }
}
