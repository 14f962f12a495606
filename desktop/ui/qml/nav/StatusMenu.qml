// The status menu between the call bar and the user card: the single-line custom status,
// which a choice sends along, above the four presence choices.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vessamy

Item {
    id: menu

    required property ChannelSidebarBinding sidebar
    required property FormInputs inputs

    implicitHeight: card.implicitHeight + 0.25 * ThemeColors.rem

    Rectangle {
        id: card

        objectName: "status-menu"
        x: 0.5 * ThemeColors.rem
        width: parent.width - ThemeColors.rem
        implicitHeight: column.implicitHeight + 0.75 * ThemeColors.rem
        radius: 0.375 * ThemeColors.rem
        color: ThemeColors.background
        border.width: 1
        border.color: ThemeColors.border_strong

        ColumnLayout {
            id: column

            anchors.fill: parent
            anchors.margins: 0.375 * ThemeColors.rem
            spacing: 0.125 * ThemeColors.rem

            TextField {
                id: customStatus

                objectName: menu.sidebar.texts.customStatusId
                Layout.fillWidth: true
                Layout.bottomMargin: 0.25 * ThemeColors.rem
                font.pixelSize: 0.75 * ThemeColors.rem
                color: ThemeColors.text_secondary
                placeholderText: menu.sidebar.texts.customStatusPlaceholder
                placeholderTextColor: ThemeColors.text_dim
                selectByMouse: true
                text: menu.inputs.customStatusInput
                onTextEdited: menu.inputs.customStatusInput = text
                background: Rectangle {
                    radius: 0.25 * ThemeColors.rem
                    color: ThemeColors.field
                    border.width: 1
                    border.color: customStatus.activeFocus ? ThemeColors.accent
                                                           : ThemeColors.border_strong
                }
            }

            Repeater {
                model: menu.sidebar.statusItems

                StatusMenuItem {
                    required property var modelData

                    Layout.fillWidth: true
                    elementId: modelData.elementId
                    label: modelData.label
                    status: modelData.status
                    dotSlot: modelData.dotSlot
                    onChosen: (status) => menu.sidebar.setPresence(status)
                }
            }
        }
    }
}
