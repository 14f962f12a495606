// The Overview tab: the server's local label with its "Save", the address, and for
// administrators the banner upload and, while the server has a banner, its removal.
import QtQuick
import Vessamy

Column {
    id: overview

    required property ManagementBinding management
    required property FormInputs inputs

    objectName: "mgmt-overview"
    spacing: 0.75 * ThemeColors.rem

    Column {
        width: parent.width
        spacing: 0.25 * ThemeColors.rem

        Text {
            text: qsTr("Server Label (Local)")
            textFormat: Text.PlainText
            font.pixelSize: 0.75 * ThemeColors.rem
            color: ThemeColors.text_muted
        }

        Item {
            width: parent.width
            implicitHeight: labelInput.implicitHeight

            FormTextInput {
                id: labelInput

                objectName: "server-label-input"
                anchors.left: parent.left
                anchors.right: saveButton.left
                anchors.rightMargin: 0.5 * ThemeColors.rem
                placeholderText: qsTr("Server name")
                text: overview.inputs.serverLabelInput
                onTextEdited: overview.inputs.serverLabelInput = text
            }

            SettingsButton {
                id: saveButton

                objectName: "save-srv-name"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: qsTr("Save")
                fixedHeight: 30
                color: ThemeColors.accent
                textColor: ThemeColors.on_accent
                onClicked: overview.management.saveServerLabel(overview.management.serverId)
            }
        }
    }

    Text {
        objectName: "mgmt-address"
        width: parent.width
        text: overview.management.addressLine
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        font.pixelSize: 0.75 * ThemeColors.rem
        color: ThemeColors.text_dim
    }

    // The banner section, under a top border.
    Item {
        objectName: "mgmt-banner-section"
        visible: overview.management.showBannerSection
        width: parent.width
        implicitHeight: bannerBody.implicitHeight + 0.5 * ThemeColors.rem

        Rectangle {
            width: parent.width
            height: 1
            color: ThemeColors.border
        }

        Column {
            id: bannerBody

            y: 0.5 * ThemeColors.rem
            width: parent.width
            spacing: 0.5 * ThemeColors.rem

            Text {
                text: qsTr("Server Banner")
                textFormat: Text.PlainText
                font.pixelSize: 0.75 * ThemeColors.rem
                font.weight: Font.DemiBold
                color: ThemeColors.text_muted
            }

            Row {
                spacing: 0.5 * ThemeColors.rem

                SettingsButton {
                    id: uploadBanner

                    objectName: "upload-banner-btn"
                    label: qsTr("Upload Banner Image")
                    color: hovered ? ThemeColors.hover : ThemeColors.control
                    textColor: ThemeColors.text
                    onClicked: overview.management.uploadBanner()
                }

                SettingsButton {
                    objectName: "remove-banner-btn"
                    visible: overview.management.showRemoveBanner
                    label: qsTr("Remove Banner")
                    textColor: ThemeColors.danger
                    onClicked: overview.management.removeBanner(overview.management.serverId)
                }
            }
        }
    }
}
