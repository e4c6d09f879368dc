import QtQuick
import Orlix.App

// The dialogs the navigation service opened, oldest at the bottom. Each is
// drawn by the component of its kind and closes through the dialog host; a
// click beside it closes it when its caller allowed that, and runs none of
// its actions.
Item {
    objectName: "dialogLayer"

    Repeater {
        model: AppRoot.dialogs ? AppRoot.dialogs.dialogs : []

        delegate: Loader {
            id: dialog
            required property var modelData
            readonly property var dialogModel: modelData.model
            objectName: "dialog:" + modelData.kind
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            sourceComponent: modelData.kind === "ErrorDialogModel" ? errorDialog
                           : modelData.kind === "ConfirmationAlertDialogModel" ? confirmationDialog
                           : modelData.kind === "SoftUpdateDialogModel" ? softUpdateDialog
                           : modelData.kind === "NoticeDialogModel" ? noticeDialog
                           : modelData.kind === "RegistrationNoticeModel" ? registrationNotice
                           : modelData.kind === "NoInternetDialogModel" ? noInternetDialog
                           : null

            function closeDialog() { AppRoot.dialogs.close(dialog.modelData); }

            Connections {
                target: dialog.item
                ignoreUnknownSignals: true
                function onBackdropClicked() {
                    if (dialog.modelData.barrierDismissible)
                        dialog.closeDialog();
                }
            }

            // qmllint disable unqualified
            // The Loader above makes these components; Qt 6.4 refuses to make a
            // bound one (pragma ComponentBehavior: Bound) there, so qmllint
            // cannot see that `dialog` is the delegate that holds them.
            Component {
                id: errorDialog
                ErrorAlertDialog {
                    title: dialog.dialogModel.title
                    message: dialog.dialogModel.message
                    pressAction: dialog.dialogModel.offersRecovery
                                 ? function() { dialog.dialogModel.dismissRecovery(); } : null
                    // The model's own recovery (the same one each time it is
                    // asked), which tells the model of a restored endpoint
                    // itself, after this view has closed.
                    recovery: AppRoot.endpointRecovery(dialog.dialogModel)
                    onClosed: dialog.closeDialog()
                }
            }
            Component {
                id: confirmationDialog
                ConfirmationAlertDialog {
                    isBlur: true
                    title: dialog.dialogModel.title
                    message: dialog.dialogModel.message
                    okText: dialog.dialogModel.okText ? dialog.dialogModel.okText : undefined
                    cancelText: dialog.dialogModel.cancelText ? dialog.dialogModel.cancelText : undefined
                    dialogWidth: dialog.dialogModel.dialogWidth > 0 ? dialog.dialogModel.dialogWidth : undefined
                    okAction: function() { dialog.dialogModel.confirm(); dialog.closeDialog(); }
                    cancelAction: function() { dialog.dialogModel.cancel(); dialog.closeDialog(); }
                }
            }
            Component {
                id: softUpdateDialog
                SoftUpdateDialog {
                    versionLabel: dialog.dialogModel.versionLabel
                    onLaterRequested: { dialog.dialogModel.later(); dialog.closeDialog(); }
                    onUpdateRequested: { dialog.dialogModel.update(); dialog.closeDialog(); }
                }
            }
            Component {
                id: noticeDialog
                NotificationAlertDialog {
                    isBlur: true
                    title: dialog.dialogModel.title
                    message: dialog.dialogModel.message
                    pressAction: function() { dialog.dialogModel.press(); dialog.closeDialog(); }
                }
            }
            Component {
                id: registrationNotice
                RegistrationDialog {
                    leadingText: dialog.dialogModel.leadingText
                    email: dialog.dialogModel.email
                    trailingText: dialog.dialogModel.trailingText
                    pressAction: function() { dialog.closeDialog(); }
                }
            }
            Component {
                id: noInternetDialog
                NoInternetDialog {
                    confirmAction: function() { dialog.dialogModel.confirm(); }
                    cancelAction: function() { dialog.dialogModel.cancel(); }
                }
            }
            // qmllint enable unqualified
        }
    }
}
