import QtQuick
import Orlix.App

// The kit's keyboard focus mark, drawn inside its parent's box so no clip
// cuts it: a dark ring around a white one. Each reads at least 4.5:1 where
// the other does not, so the mark shows on any surface of the kit, the blue
// of a switch that is on included.
Rectangle {
    id: ring
    objectName: "focusRing"

    anchors.fill: parent
    color: "transparent"
    border.width: KitRules.focusRingLineWidth
    border.color: KitRules.focusRingOuterColor
    Accessible.ignored: true

    Rectangle {
        objectName: "focusRingInner"
        anchors.fill: parent
        anchors.margins: KitRules.focusRingLineWidth
        radius: Math.max(0, ring.radius - KitRules.focusRingLineWidth)
        color: "transparent"
        border.width: KitRules.focusRingLineWidth
        border.color: KitRules.focusRingInnerColor
    }
}
