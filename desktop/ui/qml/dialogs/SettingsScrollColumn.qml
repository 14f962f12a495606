// A column that grows with its content up to a maximum height and scrolls vertically
// beyond it: the settings body and the role, ban and report lists.
import QtQuick
import QtQuick.Controls
import Vessamy

Flickable {
    id: scrollColumn

    property real maxHeight: 420
    property alias spacing: body.spacing
    default property alias content: body.data

    implicitWidth: body.implicitWidth
    implicitHeight: Math.min(body.implicitHeight, maxHeight)
    contentWidth: width
    contentHeight: body.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    ScrollBar.vertical: ScrollBar {
        policy: scrollColumn.contentHeight > scrollColumn.height ? ScrollBar.AlwaysOn
                                                                 : ScrollBar.AlwaysOff
    }

    Column {
        id: body

        width: scrollColumn.width
    }
}
