import QtQuick
import Orlix.App

// The house alert with one action.
CustomAlertDialog {
    property var pressAction: null
    property var buttonText: undefined

    singleAction: true
    okAction: pressAction
    okText: buttonText
    cancelAction: null
}
