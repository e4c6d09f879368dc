import QtQuick
import Orlix.App

// The kit's keyboard focus mark, drawn inside its parent's box so no clip
// cuts it: a blue ring around a white one, so one of the two stands out on
// dark and on light surfaces alike.
Rectangle {
    id: ring
    objectName: "focusRing"

    anchors.fill: parent
    color: "transparent"
    border.width: 2
    border.color: UIThemes.blueText
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: Math.max(0, ring.radius - 2)
        color: "transparent"
        border.width: 1
        border.color: "white"
    }
}
