import QtQuick
import Orlix.App

// The full-screen error of the splash page: the turning logo and, with an
// error that is not being retried, the message and a retry button. A part
// lower than a page (a list's area) centres it instead of leaving the page's
// quarter free above.
Item {
    id: root

    property bool centred: false
    property bool showError: false
    property bool isLoading: false
    property var retryAction: null
    // The error's own text; without one, the missing internet.
    property string message: Texts.errorNoInternetMessage

    readonly property bool errorShown: KitRules.errorScreenShowsError(showError, isLoading)

    Column {
        id: column
        width: parent.width
        y: root.centred ? Math.max(0, (root.height - column.height) / 2) : 0

        Item { width: 1; height: root.centred ? 0 : root.height * 0.10 + root.height * 0.15 }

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
            textFormat: Text.PlainText
            text: root.message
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
