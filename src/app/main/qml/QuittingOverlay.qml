import QtQuick
import Orlix.App

// Covers the pages while the application quits: a barrier no click passes,
// the logo and "Shutting down…".
Item {
    id: overlay
    objectName: "quittingOverlay"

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
                anchors.horizontalCenter: parent.horizontalCenter
                size: 72
                bandHeight: 72
            }
            Text {
                objectName: "quittingText"
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: Texts.quittingApp
                font: UIThemes.body14Bold
                color: UIThemes.colorWhite()
            }
        }
    }
}
