// One button of PROFILE & SESSION: avatar upload and removal, and the two sign-outs, which
// open their confirmation in place of the settings.
import QtQuick
import Vessamy

SettingsButton {
    id: sessionButton

    required property SettingsBinding settings
    required property string elementId
    required property int action
    required property int backgroundSlot
    required property int textSlot
    // The row's label, which the button shows.
    required label

    objectName: elementId
    color: ThemeColors.colors[backgroundSlot]
    textColor: ThemeColors.colors[textSlot]
    onClicked: settings.runSessionAction(action, settings.profileServerId)
}
