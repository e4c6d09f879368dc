import QtQuick
import Orlix.App

// A vector asset ("assets/desktop_icons/eye.svg"), in its own colours or,
// when `color` is given, in that one colour (source-in).
Image {
    id: root

    property string path
    // Left undefined, the picture keeps its colours.
    property var color: undefined

    readonly property bool tinted: color !== undefined && color !== null

    source: tinted ? KitRules.tintedIcon(path, color) : KitRules.asset(path)
    sourceSize.width: width > 0 ? width : 24
    sourceSize.height: height > 0 ? height : 24
    fillMode: Image.PreserveAspectFit
    smooth: true
}
