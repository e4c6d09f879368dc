import QtQuick
import Orlix.App

// "/mail_confirmation": the notice that a link went out by e-mail. After a
// registration it offers to check the confirmation (a sign-in with the
// form's account); after a password reset it leads back to the sign-in.
AuthFlow {
    id: page
    objectName: "mailConfirmationPage"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.authScope : null
    property AuthStore store: page.scope ? page.scope.store("authStore") as AuthStore : null
    // The route's extra: true after a password reset. The page is the top one
    // when it is made.
    property bool afterReset: false

    support: page.scope ? page.scope.store("authSupport") as AuthSupport : null
    formPadding: 0

    Component.onCompleted: {
        const pages = AppRoot.router ? AppRoot.router.pages : [];
        if (pages.length > 0)
            page.afterReset = pages[pages.length - 1].extra === true;
    }

    Column {
        width: parent.width

        Item { width: 1; height: page.afterReset ? 32 : 0 }

        Rectangle {
            objectName: "mailCard"
            width: parent.width
            height: cardColumn.implicitHeight + 40
            radius: 10
            color: "white"

            Column {
                id: cardColumn
                y: 20
                x: 245
                width: parent.width - 490
                spacing: 10

                Rectangle {
                    objectName: "mailDisc"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 63
                    height: 63
                    radius: 31.5
                    color: "#FF67D188"

                    AssetIcon {
                        anchors.centerIn: parent
                        width: 28
                        height: 28
                        path: "assets/icons/mail_ico.svg"
                        color: "white"
                    }
                }

                Text {
                    objectName: "mailText"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: page.afterReset ? Texts.linkForResetPassword : Texts.confirmationDescription
                    font: UIThemes.body14Medium
                    color: "black"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }

                AppButton {
                    objectName: "checkConfirmationButton"
                    visible: !page.afterReset
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 300
                    text: Texts.checkConfirmationButton
                    type: page.store !== null && page.store.isLoadingStatusButton ? ButtonType.Loading
                                                                                   : ButtonType.Blue
                    pressAction: function() { page.store.submitCheckIsApproved(); }
                }
            }
        }

        Item { width: 1; height: page.afterReset ? 48 : 0 }

        AuthNavigationButton {
            objectName: "signInLink"
            visible: page.afterReset
            anchors.horizontalCenter: parent.horizontalCenter
            implicitHeight: 30
            title: Texts.signIn
            textColor: "white"
            underlined: true
            tapAction: function() {
                page.forceActiveFocus();
                page.store.openAuthScreen();
            }
        }
    }
}
