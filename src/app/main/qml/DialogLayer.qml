import QtQuick
import Orlix.App

// The dialogs the navigation service opened, oldest at the bottom. Each is
// drawn by the component of its kind and closes through the dialog host.
Item {
    id: layer
    objectName: "dialogLayer"

    Repeater {
        model: dialogHost ? dialogHost.dialogs : []

        delegate: Loader {
            id: dialog
            required property var modelData
            readonly property var dialogModel: modelData.model
            objectName: "dialog:" + modelData.kind
            width: layer.width
            height: layer.height
            sourceComponent: modelData.kind === "ErrorDialogModel" ? errorDialog
                           : modelData.kind === "ConfirmationAlertDialogModel" ? confirmationDialog
                           : null

            function closeDialog() { dialogHost.close(dialog.modelData); }

            Component {
                id: errorDialog
                ErrorAlertDialog {
                    title: dialog.dialogModel.title
                    message: dialog.dialogModel.message
                    pressAction: dialog.dialogModel.offersRecovery
                                 ? function() { dialog.dialogModel.dismissRecovery(); } : null
                    restoreAction: function() { dialog.dialogModel.restored(); }
                    onClosed: dialog.closeDialog()
                }
            }
            Component {
                id: confirmationDialog
                ConfirmationAlertDialog {
                    isBlur: true
                    title: dialog.dialogModel.title
                    message: dialog.dialogModel.message
                    okAction: function() { dialog.dialogModel.confirm(); dialog.closeDialog(); }
                    cancelAction: function() { dialog.dialogModel.cancel(); dialog.closeDialog(); }
                }
            }
        }
    }
}
