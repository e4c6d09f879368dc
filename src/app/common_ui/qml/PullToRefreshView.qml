import QtQuick
import Orlix.App

// Pull-to-refresh over a Flickable: armed after a pull of a sixth of the
// view's height; on release it runs refreshAction, which may return a
// promise-like object whose then() ends the refresh, or the store's pending
// work, whose finished() does. While the band shows,
// the list moves down by its height instead of lying under the logo.
Item {
    id: root

    property Flickable flickable: null
    property var refreshAction: null
    property bool refreshing: false

    readonly property real pull: flickable ? Math.max(0, -flickable.verticalOvershoot) : 0
    readonly property bool armed: KitRules.pullToRefreshArmed(pull, height)
    readonly property real progress: KitRules.pullToRefreshProgress(pull, height, refreshing)

    function finish() { root.refreshing = false; }

    // From the start of a refresh until its band has closed, the list keeps
    // a top margin as tall as the band, and a list resting at its start moves
    // with it. While the finger pulls, the pull itself moves the list.
    property bool holdsList: false

    function followBand() {
        if (!root.flickable)
            return;
        const margin = root.holdsList ? band.height : 0;
        const atStart = root.flickable.contentY <= root.flickable.originY - root.flickable.topMargin + 0.5;
        root.flickable.topMargin = margin;
        if (atStart && !root.flickable.dragging)
            root.flickable.contentY = root.flickable.originY - margin;
    }

    onRefreshingChanged: {
        if (refreshing)
            holdsList = true;
        followBand();
    }
    onFlickableChanged: followBand()
    Component.onCompleted: {
        holdsList = refreshing;
        followBand();
    }

    Connections {
        target: root.flickable
        function onDraggingChanged() {
            const action = root.refreshAction;
            if (root.flickable.dragging || root.refreshing || !root.armed || !action)
                return;
            root.refreshing = true;
            const result = action();
            if (result && typeof result.then === "function") {
                result.then(root.finish, root.finish);
            } else if (result && result.done !== undefined) {
                // The store's pending work: the band holds until it is done.
                if (result.done) {
                    root.finish();
                } else {
                    root.pending = result;
                }
            } else {
                root.finish();
            }
        }
    }

    // The work the band waits for, while it runs; work that goes without
    // saying so (its store went) ends the wait as well.
    property QtObject pending: null
    onPendingChanged: {
        if (!root.pending)
            root.finish();
    }
    Connections {
        target: root.pending
        function onFinished() { root.pending = null; }
    }

    Item {
        id: band
        objectName: "pullToRefreshBand"
        width: parent.width
        height: root.progress * 30
        opacity: root.progress
        visible: root.progress > 0
        clip: true
        onHeightChanged: {
            if (!root.refreshing && height === 0)
                root.holdsList = false;
            root.followBand();
        }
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
