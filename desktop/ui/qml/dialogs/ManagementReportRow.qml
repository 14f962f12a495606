// One moderation report: who reported whom with the status badge, the reason, the reported
// message's content when there is one, and the actions: "Jump" to the message when its
// channel is known, "Resolve" and "Dismiss" only while the report is open or pending.
import QtQuick
import Vessamy

Rectangle {
    id: reportRow

    required property ManagementBinding management
    required property string elementId
    required property string reportId
    required property string header
    required property string status
    required property int statusSlot
    required property string reasonLine
    required property string messageContent
    required property bool hasMessageContent
    required property bool actionable
    required property string jumpId
    required property string jumpChannelId
    required property string jumpMessageId
    required property string resolveId
    required property string dismissId

    readonly property real padding: 0.625 * ThemeColors.rem

    objectName: elementId
    implicitHeight: body.implicitHeight + 2 * padding
    radius: 0.375 * ThemeColors.rem
    color: ThemeColors.background
    border.width: 1
    border.color: ThemeColors.border

    Column {
        id: body

        x: reportRow.padding
        y: reportRow.padding
        width: reportRow.width - 2 * reportRow.padding
        spacing: 0.375 * ThemeColors.rem

        Item {
            width: parent.width
            implicitHeight: Math.max(headerText.implicitHeight, badge.height)

            Text {
                id: headerText

                objectName: reportRow.elementId + "-header"
                anchors.left: parent.left
                anchors.right: badge.left
                anchors.rightMargin: 0.5 * ThemeColors.rem
                anchors.verticalCenter: parent.verticalCenter
                text: reportRow.header
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 0.75 * ThemeColors.rem
                font.weight: Font.DemiBold
                color: ThemeColors.text
            }

            Rectangle {
                id: badge

                objectName: reportRow.elementId + "-status"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 0.75 * ThemeColors.rem
                height: badgeText.implicitHeight + 0.25 * ThemeColors.rem
                radius: 0.25 * ThemeColors.rem
                color: ThemeColors.control

                Text {
                    id: badgeText

                    anchors.centerIn: parent
                    text: reportRow.status
                    textFormat: Text.PlainText
                    font.pixelSize: 0.75 * ThemeColors.rem
                    color: ThemeColors.colors[reportRow.statusSlot]
                }
            }
        }

        Text {
            objectName: reportRow.elementId + "-reason"
            width: parent.width
            text: reportRow.reasonLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_muted
        }

        Rectangle {
            objectName: reportRow.elementId + "-content"
            visible: reportRow.hasMessageContent
            width: parent.width
            implicitHeight: contentText.implicitHeight + ThemeColors.rem
            radius: 0.25 * ThemeColors.rem
            color: ThemeColors.panel

            Text {
                id: contentText

                x: 0.5 * ThemeColors.rem
                y: 0.5 * ThemeColors.rem
                width: parent.width - ThemeColors.rem
                text: reportRow.messageContent
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_dim
            }
        }

        Row {
            spacing: 0.5 * ThemeColors.rem

            SettingsButton {
                objectName: reportRow.jumpId
                visible: reportRow.jumpId.length > 0
                label: qsTr("Jump")
                horizontalPadding: 0.5 * ThemeColors.rem
                verticalPadding: 0.25 * ThemeColors.rem
                radius: 0.25 * ThemeColors.rem
                textColor: ThemeColors.accent_hover
                onClicked: reportRow.management.jumpToReportedMessage(reportRow.jumpChannelId,
                                                                      reportRow.jumpMessageId)
            }

            SettingsButton {
                objectName: reportRow.resolveId
                visible: reportRow.actionable
                label: qsTr("Resolve")
                horizontalPadding: 0.625 * ThemeColors.rem
                verticalPadding: 0.25 * ThemeColors.rem
                radius: 0.25 * ThemeColors.rem
                color: ThemeColors.success
                textColor: ThemeColors.on_accent
                onClicked: reportRow.management.resolveReport(reportRow.reportId)
            }

            SettingsButton {
                objectName: reportRow.dismissId
                visible: reportRow.actionable
                label: qsTr("Dismiss")
                horizontalPadding: 0.625 * ThemeColors.rem
                verticalPadding: 0.25 * ThemeColors.rem
                radius: 0.25 * ThemeColors.rem
                textColor: ThemeColors.text_muted
                onClicked: reportRow.management.dismissReport(reportRow.reportId)
            }
        }
    }
}
