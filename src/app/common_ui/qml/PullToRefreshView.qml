import QtQuick
import Orlix.App

// Pull-to-refresh over a Flickable: armed after a pull of a sixth of the
// view's height; on release it runs refreshAction, which may return a
// promise-like object whose then() ends the refresh.
Item {
    id: root

    property Flickable flickable: null
    property var refreshAction: null
    property bool refreshing: false

    readonly property real pull: flickable ? Math.max(0, -flickable.verticalOvershoot) : 0
    readonly property bool armed: KitRules.pullToRefreshArmed(pull, height)
    readonly property real progress: KitRules.pullToRefreshProgress(pull, height, refreshing)

    function finish() { root.refreshing = false; }

    Connections {
        target: root.flickable
        function onDraggingChanged() {
            if (root.flickable.dragging || root.refreshing || !root.armed || !root.refreshAction)
                return;
            root.refreshing = true;
            const result = root.refreshAction();
            if (result && typeof result.then === "function")
                result.then(root.finish, root.finish);
            else
                root.finish();
        }
    }

    Item {
        objectName: "pullToRefreshBand"
        width: parent.width
        height: root.progress * 30
        opacity: root.progress
        visible: root.progress > 0
        clip: true
        // Settling into the refresh, springing back, and closing after it.
        Behavior on height {
            enabled: !root.flickable || !root.flickable.dragging
            NumberAnimation {
                duration: root.refreshing ? KitRules.pullSettleDuration
                                          : (root.armed ? KitRules.pullFinishDuration : KitRules.pullCancelDuration)
            }
        }

        LoadingLogo {
            anchors.centerIn: parent
            size: 64
            bandHeight: 30
            scale: 30 / 64
        }
    }
}
