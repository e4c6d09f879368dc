import QtQuick
import Orlix.App

// A spinner without a value: 30 × 30, stroke 2.
Item {
    id: root

    property color color: "white"

    implicitWidth: KitRules.loadingIndicatorSize
    implicitHeight: KitRules.loadingIndicatorSize

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.lineWidth = 2;
            ctx.lineCap = "round";
            ctx.strokeStyle = root.color;
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, Math.min(width, height) / 2 - 1, 0, Math.PI * 1.5);
            ctx.stroke();
        }
        Connections {
            target: root
            function onColorChanged() { arc.requestPaint(); }
        }
    }

    // Still while the window is hidden or minimised: nothing wakes the process.
    RotationAnimator on rotation {
        objectName: "loadingIndicatorTurn"
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: root.visible && WindowExposure.exposed
    }
}
