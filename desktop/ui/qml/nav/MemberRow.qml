// One member of the list: the avatar with its presence dot, the name in its role's colour
// with the bot badge, and the custom status; faded in the offline group. A click opens the
// member card.
import QtQuick
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: row

    required property MemberListBinding members
    required property string elementId
    required property string userId
    required property string displayName
    required property bool hasNameColor
    required property color nameColor
    required property bool isBot
    required property string statusLine
    required property real rowOpacity
    required property string avatarPath
    required property string initials
    required property color avatarColor
    required property int presenceSlot

    objectName: elementId
    opacity: rowOpacity
    implicitHeight: content.implicitHeight + 0.75 * ThemeColors.rem
    radius: 0.375 * ThemeColors.rem
    color: area.containsMouse ? ThemeColors.hover : "transparent"

    RowLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 0.5 * ThemeColors.rem
        anchors.rightMargin: 0.5 * ThemeColors.rem
        spacing: 0.5 * ThemeColors.rem

        NavAvatar {
            path: row.avatarPath
            initials: row.initials
            fill: row.avatarColor
            presenceSlot: row.presenceSlot
            dotSize: 9
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 0.25 * ThemeColors.rem

                Text {
                    Layout.maximumWidth: implicitWidth
                    Layout.fillWidth: true
                    clip: true
                    text: row.displayName
                    textFormat: Text.PlainText
                    font.pixelSize: 0.75 * ThemeColors.rem
                    font.weight: Font.Medium
                    color: row.hasNameColor ? row.nameColor : ThemeColors.text_secondary
                }

                Rectangle {
                    visible: row.isBot
                    implicitWidth: badge.implicitWidth + 0.5 * ThemeColors.rem
                    implicitHeight: badge.implicitHeight
                    radius: 0.25 * ThemeColors.rem
                    color: ThemeColors.accent

                    Text {
                        id: badge

                        anchors.centerIn: parent
                        text: row.members.botBadge
                        textFormat: Text.PlainText
                        font.pixelSize: 0.75 * ThemeColors.rem
                        color: ThemeColors.on_accent
                    }
                }

                Item {
                    Layout.fillWidth: true
                }
            }

            Text {
                visible: row.statusLine.length > 0
                Layout.fillWidth: true
                clip: true
                text: row.statusLine
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_dim
            }
        }
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.members.openMemberCard(row.userId)
    }
}
