// The right-hand panel beside the chat: the member list (244 px), the message search or the
// pinned messages (300 px), by the panel's mode.
import QtQuick
import Vessamy

Item {
    id: rightPanel

    required property MemberListBinding members
    required property RightPanelBinding panel
    required property FormInputs inputs

    objectName: "right-panel"
    implicitWidth: panel.content === RightPanelBinding.Members ? 244 : 300

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (rightPanel.panel.content) {
            case RightPanelBinding.Search:
                return searchContent;
            case RightPanelBinding.Pins:
                return pinsContent;
            default:
                return membersContent;
            }
        }
    }

    Component {
        id: membersContent

        MemberList {
            members: rightPanel.members
        }
    }

    Component {
        id: searchContent

        SearchPanel {
            panel: rightPanel.panel
            inputs: rightPanel.inputs
        }
    }

    Component {
        id: pinsContent

        PinsPanel {
            panel: rightPanel.panel
        }
    }
}
