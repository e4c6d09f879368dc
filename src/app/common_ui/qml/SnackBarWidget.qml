import QtQuick
import Orlix.App

// Where snack bars float: at the bottom of its parent, 14 px in from both
// sides. getSnackBar(text, type) shows one for 3 s; a sideways swipe
// dismisses it early; a new one replaces the old.
Item {
    id: root

    property int duration: KitRules.snackBarDuration
    readonly property bool showing: content.visible

    function getSnackBar(text, type) {
        content.text = text;
        content.type = type === undefined ? SnackBarType.Error : type;
        content.x = 14;
        content.visible = true;
        hideTimer.restart();
        // The action that failed let go of the focus (Enter leaves a field):
        // it comes back to the control that started it.
        if (content.type === SnackBarType.Error)
            FocusKeeper.returnAfterError();
    }

    function dismiss() {
        hideTimer.stop();
        content.visible = false;
    }

    anchors.fill: parent
    z: 1000

    SnackBarContentWidget {
        id: content
        objectName: "snackBar"
        visible: false
        x: 14
        width: root.width - 28
        anchors.bottom: parent.bottom

        DragHandler {
            xAxis.enabled: true
            yAxis.enabled: false
            onActiveChanged: {
                if (!active) {
                    if (Math.abs(content.x - 14) > content.width / 3)
                        root.dismiss();
                    else
                        content.x = 14;
                }
            }
        }
    }

    Timer {
        id: hideTimer
        interval: root.duration
        onTriggered: content.visible = false
    }
}
