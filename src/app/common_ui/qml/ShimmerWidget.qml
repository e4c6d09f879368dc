import QtQuick
import Orlix.App

// A loading placeholder: a light band sweeping over a dark box.
Rectangle {
    id: root

    property real phase

    implicitWidth: parent ? parent.width : 100
    implicitHeight: 40
    color: "#FF05050B"

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#6605050B" }
            GradientStop { position: Math.max(0.001, Math.min(0.999, root.phase)); color: "#992A2B47" }
            GradientStop { position: 1.0; color: "#6605050B" }
        }
    }

    // Still while the window is hidden or minimised.
    NumberAnimation on phase {
        objectName: "shimmerSweep"
        from: 0
        to: 1
        duration: 1500
        loops: Animation.Infinite
        running: root.visible && WindowExposure.exposed
    }
}
