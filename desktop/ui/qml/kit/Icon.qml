// One icon of the program's icon set, drawn in the colour asked for; sizes follow the kit:
// 12 (extra small), 14 (small), 16 (medium) and 24 (large) pixels.
import QtQuick

Image {
    id: icon

    // The icon's name, as "plus" for icons/plus.svg.
    required property string name
    property color color: "black"
    property int size: 16

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    fillMode: Image.PreserveAspectFit
    // The provider takes the colour without its "#", which a URL would read as a fragment.
    source: name.length > 0
            ? "image://assets/icons/" + name + ".svg?color=" + color.toString().substring(1)
            : ""
}
