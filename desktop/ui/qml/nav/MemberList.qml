// The member list of the right-hand panel, 244 px wide: "Members — {}" and the members by
// presence group, each group's header a row of its own so that the list regroups row by
// row. Without a drawable server it is an empty panel without header or border.
import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Vessamy

Rectangle {
    id: memberList

    required property MemberListBinding members

    objectName: "member-list"
    color: ThemeColors.panel

    Rectangle {
        visible: memberList.members.drawable
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: ThemeColors.border
    }

    ColumnLayout {
        visible: memberList.members.drawable
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            color: "transparent"

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: ThemeColors.border
            }

            Text {
                objectName: "members-title"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 0.75 * ThemeColors.rem
                anchors.rightMargin: 0.75 * ThemeColors.rem
                clip: true
                text: memberList.members.title
                textFormat: Text.PlainText
                font.pixelSize: 0.875 * ThemeColors.rem
                font.weight: Font.DemiBold
                color: ThemeColors.text
            }
        }

        ListView {
            id: rows

            objectName: "members-scroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 0.5 * ThemeColors.rem
            bottomMargin: 0.5 * ThemeColors.rem
            leftMargin: 0.5 * ThemeColors.rem
            rightMargin: 0.5 * ThemeColors.rem
            spacing: 0.125 * ThemeColors.rem
            boundsBehavior: Flickable.StopAtBounds
            model: memberList.members.rows

            readonly property real rowWidth: width - leftMargin - rightMargin

            delegate: DelegateChooser {
                role: "kind"

                DelegateChoice {
                    roleValue: MemberListBinding.HeaderKind

                    MemberGroupHeader {
                        width: rows.rowWidth
                    }
                }

                DelegateChoice {
                    roleValue: MemberListBinding.MemberKind

                    MemberRow {
                        width: rows.rowWidth
                        members: memberList.members
                    }
                }
            }
        }
    }
}
