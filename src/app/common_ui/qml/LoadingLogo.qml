import QtQuick
import Orlix.App

// The logo turning once a second, centred in a band.
Item {
    id: root

    property real size: 128
    property real bandHeight: 250

    implicitWidth: size
    implicitHeight: bandHeight

    AssetImage {
        id: logo
        objectName: "loadingLogoImage"
        anchors.centerIn: parent
        width: root.size
        height: root.size
        fillMode: Image.PreserveAspectFit
        path: "assets/desktop_images/logo_element.png"

        // Still while the window is hidden or minimised.
        RotationAnimator on rotation {
            objectName: "loadingLogoTurn"
            from: 0
            to: 360
            duration: KitRules.logoTurnDuration
            loops: Animation.Infinite
            running: root.visible && WindowExposure.exposed
        }
    }
}
