import QtQuick
import Orlix.App

// No internet at start-up: cancel, or disconnect the VPN (destructive red).
BlurBackgroundWidget {
    id: root

    property string title: Texts.disconnectVpnQuestion
    property string message: Texts.serverUnavailableDisconnectVpnMessage
    property var confirmAction: null
    property var cancelAction: null

    PlatformAlert {
        objectName: "noInternetAlert"
        title: root.title
        message: root.message
        actions: [
            { name: "noInternetCancel", text: Texts.cancel, action: root.cancelAction },
            { name: "noInternetDisconnect", text: Texts.disconnectVPNButtonTitle, color: UIThemes.redAccentColor,
              action: root.confirmAction }
        ]
    }
}
