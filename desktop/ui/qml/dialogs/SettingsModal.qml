// The settings dialog: in the modal frame, one column "settings-scroll" of at most 580 px
// that scrolls as a whole, header included: the header, APPEARANCE & SHELL with the four
// switches, PROFILE & SESSION while a server is active, BLOCKED USERS while the active
// server has any, and the version with "Clear Cache" and the update button.
import QtQuick
import Vessamy

ModalFrame {
    id: settingsModal

    required property AppController controller
    readonly property SettingsBinding settings: controller.settings

    modal: controller.modal
    frameWidth: controller.modal.frameWidth
    // The header stands inside the dialog's own scrolling column; the frame's own stays
    // hidden and unnamed.
    showHeader: false
    closeObjectName: ""

    SettingsScrollColumn {
        objectName: "settings-scroll"
        width: parent.width
        maxHeight: 580
        spacing: 0.75 * ThemeColors.rem

        ModalHeader {
            width: parent.width
            modal: settingsModal.modal
            title: qsTr("Settings")
        }

        SettingsSection {
            objectName: "settings-appearance"
            width: parent.width
            title: qsTr("APPEARANCE & SHELL")

            Repeater {
                model: settingsModal.settings.switches
                delegate: SettingsSwitchRow {
                    width: parent ? parent.width : 0
                    settings: settingsModal.settings
                }
            }
        }

        SettingsSection {
            objectName: "settings-profile"
            visible: settingsModal.settings.profileShown
            width: parent.width
            title: qsTr("PROFILE & SESSION")

            Flow {
                width: parent.width
                spacing: 0.5 * ThemeColors.rem

                Repeater {
                    model: settingsModal.settings.sessionButtons
                    delegate: SettingsSessionButton {
                        settings: settingsModal.settings
                    }
                }
            }
        }

        SettingsSection {
            objectName: "settings-blocked"
            visible: blockedRepeater.count > 0
            width: parent.width
            title: qsTr("BLOCKED USERS")
            spacing: 0.375 * ThemeColors.rem

            Repeater {
                id: blockedRepeater

                model: settingsModal.settings.blockedUsers
                delegate: SettingsBlockedRow {
                    width: parent ? parent.width : 0
                    settings: settingsModal.settings
                }
            }
        }

        SettingsSection {
            objectName: "settings-version"
            width: parent.width

            Item {
                width: parent.width
                implicitHeight: Math.max(versionLines.implicitHeight, versionButtons.implicitHeight)

                Column {
                    id: versionLines

                    anchors.left: parent.left
                    anchors.right: versionButtons.left
                    anchors.rightMargin: 0.5 * ThemeColors.rem
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        objectName: "settings-version-line"
                        width: parent.width
                        text: settingsModal.settings.versionLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 0.75 * ThemeColors.rem
                        font.weight: Font.DemiBold
                        color: ThemeColors.text
                    }

                    Text {
                        objectName: "settings-update-status"
                        visible: settingsModal.settings.statusLine.length > 0
                        width: parent.width
                        text: settingsModal.settings.statusLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 0.75 * ThemeColors.rem
                        color: ThemeColors.accent_hover
                    }
                }

                Row {
                    id: versionButtons

                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0.5 * ThemeColors.rem

                    SettingsButton {
                        objectName: "set-clear-cache"
                        label: qsTr("Clear Cache")
                        horizontalPadding: 0.625 * ThemeColors.rem
                        verticalPadding: 0.25 * ThemeColors.rem
                        textColor: ThemeColors.text_muted
                        onClicked: settingsModal.settings.clearMediaCache()
                    }

                    // The same look in every state, and always a click: the action decides.
                    SettingsButton {
                        objectName: "set-update-btn"
                        label: settingsModal.settings.updateLabel
                        verticalPadding: 0.25 * ThemeColors.rem
                        color: ThemeColors.accent
                        textColor: ThemeColors.on_accent
                        fontWeight: Font.DemiBold
                        onClicked: settingsModal.settings.updateButton(
                                       settingsModal.settings.updateInstall)
                    }
                }
            }
        }
    }
}
