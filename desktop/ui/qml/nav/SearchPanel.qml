// The message search of the right-hand panel, 300 px wide: the search field with "Go", the
// two scopes, then "Searching...", the count line and the results.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vessamy

Rectangle {
    id: searchPanel

    required property RightPanelBinding panel
    required property FormInputs inputs

    objectName: "search-panel"
    color: ThemeColors.panel

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: ThemeColors.border
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0

        NavPanelHeader {
            Layout.fillWidth: true
            title: searchPanel.panel.texts.searchTitle
            closeId: searchPanel.panel.texts.searchCloseId
            onCloseClicked: searchPanel.panel.closePanel()
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: controls.implicitHeight + 1.5 * ThemeColors.rem + 1
            color: "transparent"

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: ThemeColors.border
            }

            ColumnLayout {
                id: controls

                anchors.fill: parent
                anchors.margins: 0.75 * ThemeColors.rem
                anchors.bottomMargin: 0.75 * ThemeColors.rem + 1
                spacing: 0.5 * ThemeColors.rem

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0.375 * ThemeColors.rem

                    TextField {
                        id: searchField

                        objectName: "search-input"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 0
                        placeholderText: searchPanel.panel.texts.searchPlaceholder
                        placeholderTextColor: ThemeColors.text_dim
                        color: ThemeColors.text_secondary
                        selectByMouse: true
                        text: searchPanel.inputs.searchInput
                        onTextEdited: searchPanel.inputs.searchInput = text
                        // Enter runs the root view's subscription of the search input.
                        Keys.onReturnPressed: (event) =>
                            searchPanel.inputs.enterPressed(FormInputs.Search, event.modifiers)
                        Keys.onEnterPressed: (event) =>
                            searchPanel.inputs.enterPressed(FormInputs.Search, event.modifiers)

                        Connections {
                            target: searchPanel.inputs

                            function onFocusRequested(target) {
                                if (target === FormInputs.FocusSearch)
                                    searchField.forceActiveFocus();
                            }
                        }
                    }

                    NavTextButton {
                        objectName: searchPanel.panel.texts.runId
                        implicitHeight: 30
                        label: searchPanel.panel.texts.runLabel
                        fillColor: ThemeColors.accent
                        textColor: ThemeColors.on_accent
                        hoverLook: false
                        bold: true
                        radius: 0.375 * ThemeColors.rem
                        horizontalPadding: 0.625 * ThemeColors.rem
                        onClicked: searchPanel.panel.runSearch()
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0.25 * ThemeColors.rem

                    Repeater {
                        model: searchPanel.panel.scopes

                        ScopeButton {
                            required property var modelData

                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            elementId: modelData.elementId
                            label: modelData.label
                            scope: modelData.scope
                            selected: modelData.selected
                            onChosen: (scope) => searchPanel.panel.setSearchScope(scope)
                        }
                    }
                }
            }
        }

        Flickable {
            id: results

            objectName: "search-results-scroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: resultColumn.implicitHeight + 1.25 * ThemeColors.rem
            boundsBehavior: Flickable.StopAtBounds

            ScrollBar.vertical: ScrollBar {}

            Column {
                id: resultColumn

                x: 0.625 * ThemeColors.rem
                y: 0.625 * ThemeColors.rem
                width: results.width - 1.25 * ThemeColors.rem
                spacing: 0.5 * ThemeColors.rem

                Text {
                    objectName: "search-searching"
                    visible: searchPanel.panel.searching
                    text: searchPanel.panel.texts.searchingText
                    textFormat: Text.PlainText
                    font.pixelSize: 0.75 * ThemeColors.rem
                    color: ThemeColors.text_dim
                }

                Text {
                    objectName: "search-count"
                    visible: searchPanel.panel.countLine.length > 0
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: searchPanel.panel.countLine
                    textFormat: Text.PlainText
                    font.pixelSize: 0.75 * ThemeColors.rem
                    color: ThemeColors.text_dim
                }

                Repeater {
                    model: searchPanel.panel.results

                    SearchResultItem {
                        width: resultColumn.width
                        panel: searchPanel.panel
                    }
                }
            }
        }
    }
}
