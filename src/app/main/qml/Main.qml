import QtQuick
import Orlix.App

// The root view: nothing while the interface language loads, then the routed
// pages with the dialogs and snack bars over them and, while the application
// quits from the tray, the quitting overlay over everything.
Item {
    id: root
    objectName: "rootView"

    // Dragging the background moves the window (its title bar is the
    // desktop's, but the whole window is a handle as well).
    DragHandler {
        target: null
        onActiveChanged: {
            if (active && root.Window.window)
                root.Window.window.startSystemMove();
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
