import QtQuick
import Orlix.App

// The home screen in the body panel: where the user is seen from, the
// connect button, the state, the day's traffic and the selected server, in
// one column standing on the bottom of the panel. Every value comes from the
// shell's HomeScreenState, and every tap goes to it.
Item {
    id: root
    objectName: "homeScreen"

    // The main shell's stay, whose "homeScreenState" the screen shows.
    property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property HomeScreenState home: root.scope ? root.scope.store("homeScreenState") as HomeScreenState : null

    readonly property bool loading: root.home === null || root.home.isLoading

    // Made while the data load only: home keeps no hidden placeholders.
    Loader {
        objectName: "homeLoading"
        anchors.fill: parent
        visible: root.loading
        active: visible
        sourceComponent: HomeLoadingShimmer {}
    }

    Column {
        id: column
        objectName: "homeContent"
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !root.loading && root.home.hasServer

        HomeAddressLine {
            objectName: "homeAddressLine"
            anchors.horizontalCenter: parent.horizontalCenter
            // The cards' margins.
            maximumWidth: column.width - 28
            visible: root.home !== null && root.home.addressVisible
            home: root.home
        }
        Item { width: 1; height: 18 }

        ConnectButtonWidget {
            objectName: "connectButton"
            anchors.horizontalCenter: parent.horizontalCenter
            home: root.home
            status: root.home ? root.home.status : 0
        }
        Item { width: 1; height: 17 }

        HomeStatusLine {
            objectName: "homeStatusLine"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, column.width - 28)
            home: root.home
        }
        Item { width: 1; height: 18 }

        TrafficWidget {
            id: traffic
            objectName: "trafficWidget"
            width: column.width
            visible: root.home !== null && root.home.showsTraffic
            home: root.home
        }
        // Without the quota (a VIP server, an unlimited account) its place
        // stays empty, so the card below does not move.
        Item { width: 1; height: traffic.visible ? 5 : traffic.implicitHeight + 5 }

        ServerLocationCard {
            objectName: "serverLocationCard"
            width: column.width
            home: root.home
        }
    }
}
