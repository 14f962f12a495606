// The Bans tab: "Loading bans..." while the list loads (the rows held so far below it),
// "No banned users." for an empty list, and one row per banned user.
import QtQuick
import Vessamy

SettingsScrollColumn {
    id: bansTab

    required property ManagementBinding management

    objectName: "bans-tab-scroll"
    maxHeight: 420
    spacing: 0.5 * ThemeColors.rem

    Text {
        objectName: "bans-status"
        visible: bansTab.management.bansStatusText.length > 0
        text: bansTab.management.bansStatusText
        textFormat: Text.PlainText
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_dim
    }

    Repeater {
        model: bansTab.management.bans
        delegate: ManagementBanRow {
            width: bansTab.width
            management: bansTab.management
        }
    }
}
