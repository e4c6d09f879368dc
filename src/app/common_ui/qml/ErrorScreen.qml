import QtQuick
import Orlix.App

// The full-screen error of the splash page: the turning logo and, with an
// error that is not being retried, the message and a retry button.
Item {
    id: root

    property bool showError: false
    property bool isLoading: false
    property var retryAction: null

    readonly property bool errorShown: KitRules.errorScreenShowsError(showError, isLoading)

    Column {
        width: parent.width

        Item { width: 1; height: root.height * 0.10 + root.height * 0.15 }

        LoadingLogo {
            objectName: "errorScreenLogo"
            width: parent.width
            size: 128
            bandHeight: 250
        }

        Text {
            objectName: "errorScreenMessage"
            visible: root.errorShown
            x: 50
            width: parent.width - 100
            text: Texts.errorNoInternetMessage
            font: UIThemes.caption12Medium
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item { width: 1; height: 24; visible: root.errorShown }

        AppButton {
            objectName: "errorScreenRetry"
            visible: root.errorShown
            x: 50
            width: parent.width - 100
            type: ButtonType.Secondary
            text: Texts.updateButtonTitle
            pressAction: root.retryAction
        }
    }
}
