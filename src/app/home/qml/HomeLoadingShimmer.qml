import QtQuick
import Orlix.App

// The home screen while the account or the VPN data load: shimmering boxes
// where the address line, the button, the state and the card will be.
Item {
    id: root

    Column {
        anchors.bottom: parent.bottom
        width: root.width

        ShimmerWidget { anchors.horizontalCenter: parent.horizontalCenter; width: 240; height: 40; radius: 12 }
        Item { width: 1; height: 47 }
        ShimmerWidget { anchors.horizontalCenter: parent.horizontalCenter; width: 250; height: 250; radius: 125 }
        Item { width: 1; height: 17 }
        ShimmerWidget { anchors.horizontalCenter: parent.horizontalCenter; width: 150; height: 15; radius: 10 }
        Item { width: 1; height: 53 }
        ShimmerWidget { x: 14; width: root.width - 28; height: 52; radius: 14 }
        Item { width: 1; height: 74 }
    }
}
