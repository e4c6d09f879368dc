import QtQuick
import Orlix.App

// The house alert with OK and cancel.
CustomAlertDialog {
    singleAction: false
}
