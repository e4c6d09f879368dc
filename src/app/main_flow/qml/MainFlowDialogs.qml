import QtQuick
import Orlix.App

// The one inline dialog of the main shell, chosen by the main store.
Item {
    id: root

    property MainStore mainStore: null
    property UserStore userStore: null
    readonly property int active: root.mainStore ? root.mainStore.activeDialog : ActiveDialog.None

    visible: root.active !== ActiveDialog.None

    Loader {
        anchors.fill: parent
        active: root.active === ActiveDialog.Logout
        sourceComponent: ConfirmationAlertDialog {
            objectName: "logoutDialog"
            isBlur: true
            paddingTop: 33
            paddingBottom: 33
            title: Texts.logoutPCTitle
            message: Texts.logoutQuestionPCTitle
            okAction: function() {
                root.mainStore.toggleLogoutDialog();
                if (root.userStore)
                    root.userStore.requestLogout();
            }
            cancelAction: function() { root.mainStore.toggleLogoutDialog(); }
        }
    }
    Loader {
        anchors.fill: parent
        active: root.active === ActiveDialog.DeleteAccount
        sourceComponent: ConfirmationAlertDialog {
            objectName: "deleteAccountDialog"
            isBlur: true
            title: Texts.removeAccPCTitle
            message: Texts.removeAccQuestionPCTitle
            okText: Texts.deleteAccountTitle
            okColor: "#E54643"
            okAlignment: Qt.AlignHCenter
            cancelAlignment: Qt.AlignHCenter
            okRightPadding: 0
            cancelLeftPadding: 0
            okAction: function() { root.mainStore.confirmDeleteAccount(); }
            cancelAction: function() { root.mainStore.toggleDeleteAccountDialog(); }
        }
    }
    Loader {
        anchors.fill: parent
        active: root.active === ActiveDialog.DeleteAccountEmailSent
        sourceComponent: NotificationAlertDialog {
            objectName: "deleteAccountEmailSentDialog"
            isBlur: true
            paddingTop: 33
            paddingBottom: 33
            title: Texts.deleteAccountEmailSentTitle
            message: Texts.deleteAccountEmailSentDescription
            buttonText: Texts.closeButtonTitle
            pressAction: function() { root.mainStore.confirmCloseAfterAccountDeletion(); }
        }
    }
    Loader {
        anchors.fill: parent
        active: root.active === ActiveDialog.Feedback
        sourceComponent: NotificationAlertDialog {
            objectName: "feedbackDialog"
            isBlur: true
            paddingTop: 33
            paddingBottom: 33
            title: Texts.sentTicketTitle
            message: Texts.sentTicketDescription
            pressAction: function() { root.mainStore.toggleSentFeedbackDialog(); }
        }
    }
}
