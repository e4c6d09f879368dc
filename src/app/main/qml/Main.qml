import QtQuick
import Orlix.App

// The root view: nothing while the interface language loads, then the routed
// pages with the dialogs and snack bars over them and, while the application
// quits from the tray, the quitting overlay over everything.
Item {
    id: root
    objectName: "rootView"

    // Dragging the background moves the window (its title bar is the
    // desktop's, but the whole window is a handle as well). Only a press that
    // nothing else took: lists scroll and pull, fields select, buttons keep
    // their press; and anything may take the drag over.
    DragHandler {
        id: windowDrag
        objectName: "windowDrag"
        target: null
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        // True while the window follows the pointer itself: the desktop did
        // not take the move (no window manager, or one without the request).
        property bool byHand: false
        onActiveChanged: {
            const window = root.Window.window;
            windowDrag.byHand = active && window !== null && !window.startSystemMove();
        }
        onCentroidChanged: {
            const window = root.Window.window;
            if (!windowDrag.byHand || !windowDrag.active || !window)
                return;
            // Each event tells how far the pointer is from where it took
            // the window; moving by that brings it back under the pointer.
            window.x += Math.round(centroid.scenePosition.x - centroid.scenePressPosition.x);
            window.y += Math.round(centroid.scenePosition.y - centroid.scenePressPosition.y);
        }
    }

    Loader {
        objectName: "routedApp"
        anchors.fill: parent
        active: !AppRoot.state.isLoadingLocale
        sourceComponent: Item {
            PageStack {
                anchors.fill: parent
            }
            DialogLayer {
                anchors.fill: parent
            }
            SnackBarWidget {
                id: snackBar
                Component.onCompleted: AppRoot.snackBars.attach(true)
                Component.onDestruction: AppRoot.snackBars.attach(false)
                Connections {
                    target: AppRoot.snackBars
                    function onShowRequested(text, type) { snackBar.getSnackBar(text, type); }
                }
            }
            QuittingOverlay {
                anchors.fill: parent
                visible: AppRoot.state.isQuitting
            }
        }
    }
}
