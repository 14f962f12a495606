// The Reports tab: "Loading reports..." while the list loads (the rows held so far below
// it), "No reports." for an empty list, and one row per report.
import QtQuick
import Vessamy

SettingsScrollColumn {
    id: reportsTab

    required property ManagementBinding management

    objectName: "reports-tab-scroll"
    maxHeight: 420
    spacing: 0.5 * ThemeColors.rem

    Text {
        objectName: "reports-status"
        visible: reportsTab.management.reportsStatusText.length > 0
        text: reportsTab.management.reportsStatusText
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_dim
    }

    Repeater {
        model: reportsTab.management.reports
        delegate: ManagementReportRow {
            width: reportsTab.width
            management: reportsTab.management
        }
    }
}
