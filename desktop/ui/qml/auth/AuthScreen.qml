// The sign-in and registration screen, in the main area whenever no server is active or the
// active one has no session: the server's name and address (or "Vessamy" and how to
// connect), the theme toggle, the Sign In and Register tabs, the fields the tab shows, the
// last sign-in error of the server, the submit button (busy while a request runs) and where
// tokens are kept. Enter in any field submits, as the enabled button does.
import QtQuick
import Vessamy

Rectangle {
    id: screen

    required property AuthBinding auth
    required property FormInputs inputs
    readonly property real padding: 1.5 * ThemeColors.rem

    objectName: "auth-screen"
    color: ThemeColors.background

    // A window too short for the card scrolls it; otherwise it stands in the middle.
    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 2 * screen.padding)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        Rectangle {
            id: card

            objectName: "auth-card"
            // Whole pixels, so that its borders stay sharp.
            x: Math.round(Math.max(screen.padding, (scroller.width - width) / 2))
            y: Math.round((scroller.contentHeight - height) / 2)
            width: 430
            height: column.implicitHeight + 2 * column.y
            radius: 0.5 * ThemeColors.rem
            color: ThemeColors.panel
            border.width: 1
            border.color: ThemeColors.border_strong

            Column {
                id: column

                x: screen.padding + 1
                y: screen.padding + 1
                width: card.width - 2 * x
                spacing: ThemeColors.rem

                // The title and subtitle, and the theme toggle.
                Item {
                    width: parent.width
                    implicitHeight: Math.max(heading.implicitHeight, themeToggle.height)

                    Column {
                        id: heading

                        anchors.left: parent.left
                        anchors.right: themeToggle.left
                        anchors.rightMargin: 0.5 * ThemeColors.rem
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 0.25 * ThemeColors.rem

                        Text {
                            objectName: "auth-title"
                            width: parent.width
                            text: screen.auth.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 1.25 * ThemeColors.rem
                            font.weight: Font.Bold
                            color: ThemeColors.text
                        }

                        Text {
                            objectName: "auth-subtitle"
                            width: parent.width
                            text: screen.auth.subtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            font.pixelSize: 0.75 * ThemeColors.rem
                            color: ThemeColors.text_dim
                        }
                    }

                    Rectangle {
                        id: themeToggle

                        objectName: screen.auth.themeToggleId
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 34
                        height: 34
                        radius: 0.375 * ThemeColors.rem
                        color: themeArea.containsMouse ? ThemeColors.hover : "transparent"

                        Icon {
                            objectName: "auth-theme-icon"
                            anchors.centerIn: parent
                            name: screen.auth.themeIcon
                            size: 14
                            color: ThemeColors.text_muted
                        }

                        MouseArea {
                            id: themeArea

                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: screen.auth.toggleTheme()
                        }
                    }
                }

                // The two tabs, sharing the row equally.
                Rectangle {
                    width: parent.width
                    height: tabs.implicitHeight + 2 * tabs.y
                    radius: 0.375 * ThemeColors.rem
                    color: ThemeColors.background
                    border.width: 1
                    border.color: ThemeColors.border

                    Row {
                        id: tabs

                        x: 0.25 * ThemeColors.rem + 1
                        y: 0.25 * ThemeColors.rem + 1
                        width: parent.width - 2 * x
                        spacing: 0.25 * ThemeColors.rem

                        Repeater {
                            id: tabRepeater

                            model: screen.auth.tabs
                            delegate: AuthTabButton {
                                width: (tabs.width - tabs.spacing * (tabRepeater.count - 1))
                                       / Math.max(1, tabRepeater.count)
                                auth: screen.auth
                            }
                        }
                    }
                }

                Column {
                    id: form

                    objectName: "auth-form"
                    width: parent.width
                    spacing: 0.75 * ThemeColors.rem

                    Repeater {
                        model: screen.auth.fields
                        delegate: AuthFieldRow {
                            width: form.width
                            auth: screen.auth
                            inputs: screen.inputs
                        }
                    }
                }

                Rectangle {
                    objectName: "auth-error"
                    width: parent.width
                    visible: screen.auth.hasError
                    height: Math.max(errorIcon.height, errorText.implicitHeight) + 2 * errorRow.y
                    radius: 0.375 * ThemeColors.rem
                    color: ThemeColors.background
                    border.width: 1
                    border.color: ThemeColors.danger

                    Row {
                        id: errorRow

                        x: 0.625 * ThemeColors.rem
                        y: 0.625 * ThemeColors.rem
                        width: parent.width - 2 * x
                        spacing: 0.5 * ThemeColors.rem

                        Icon {
                            id: errorIcon

                            anchors.verticalCenter: parent.verticalCenter
                            name: screen.auth.errorIcon
                            size: 14
                            color: ThemeColors.danger
                        }

                        Text {
                            id: errorText

                            objectName: "auth-error-text"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - errorIcon.width - parent.spacing
                            text: screen.auth.errorText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 6
                            elide: Text.ElideRight
                            font.pixelSize: 0.75 * ThemeColors.rem
                            color: ThemeColors.text
                        }
                    }
                }

                // Busy while a request runs: neutral, without its handler.
                DialogButton {
                    objectName: screen.auth.submitId
                    width: parent.width
                    height: 40
                    label: screen.auth.submitLabel
                    enabled: screen.auth.submitEnabled
                    baseColor: enabled ? ThemeColors.accent : ThemeColors.control
                    hoverColor: enabled ? ThemeColors.accent_hover : "transparent"
                    textColor: enabled ? ThemeColors.on_accent : ThemeColors.text_dim
                    onClicked: screen.auth.submit()
                }

                Text {
                    objectName: "auth-note"
                    width: parent.width
                    text: screen.auth.note
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 0.75 * ThemeColors.rem
                    color: ThemeColors.text_dim
                }
            }
        }
    }
}
