import QtQuick
import Orlix.App

// Covers the main shell while the account signs out: a barrier no click,
// wheel or key passes, the logo turning and "Signing out…", so the page under
// it can neither be used nor be seen emptying.
FocusScope {
    id: overlay
    objectName: "signingOutOverlay"

    // Keys typed meanwhile go nowhere.
    focus: visible
    Keys.onPressed: function(event) { event.accepted = true; }
    onVisibleChanged: {
        if (visible)
            overlay.forceActiveFocus();
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        // A barrier, no control.
        Accessible.ignored: true
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true; }
    }

    BlurBackgroundWidget {
        Column {
            spacing: 20
            LoadingLogo {
                objectName: "signingOutProgress"
                anchors.horizontalCenter: parent.horizontalCenter
                size: 72
                bandHeight: 72
                Accessible.role: Accessible.ProgressBar
                Accessible.name: Texts.signingOut
            }
            Text {
                objectName: "signingOutText"
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: Texts.signingOut
                font: UIThemes.body14Bold
                color: UIThemes.colorWhite()
            }
        }
    }
}
