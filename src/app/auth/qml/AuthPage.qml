import QtQuick
import Orlix.App

// "/auth": the e-mail and password, the sign-in button and the links to the
// registration and the password reset. Every rule is the store's.
AuthFlow {
    id: page
    objectName: "authPage"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.authScope : null
    property AuthStore store: page.scope ? page.scope.store("authStore") as AuthStore : null
    readonly property bool busy: page.store !== null && page.store.methodIsLoading

    support: page.scope ? page.scope.store("authSupport") as AuthSupport : null

    Column {
        width: parent.width

        Text {
            objectName: "authTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: Texts.auhorisation
            font: UIThemes.title20Bold
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item { width: 1; height: 18 }

        CustomInputField {
            objectName: "authEmail"
            width: parent.width
            height: 46
            hintText: Texts.emailHint
            text: page.store ? page.store.emailText : ""
            errorText: page.store ? page.store.errorMessageEmail : ""
            changeAction: function(text) { page.store.setEmailText(text); }
        }

        Item { width: 1; height: 15 }

        CustomInputField {
            objectName: "authPassword"
            width: parent.width
            height: 46
            hintText: Texts.password
            initiallyObscured: true
            passwordToggle: true
            text: page.store ? page.store.passwordText : ""
            errorText: page.store ? page.store.errorMessagePassword : ""
            changeAction: function(text) { page.store.setPasswordText(text); }
            // Enter signs in, as the button does.
            editingCompleteAction: function() { signInButton.activate(); }
        }

        Item { width: 1; height: 15 }

        Column {
            width: 300
            anchors.horizontalCenter: parent.horizontalCenter

            AppButton {
                id: signInButton
                objectName: "signInButton"
                width: parent.width
                text: Texts.signIn
                type: page.busy ? ButtonType.Loading : ButtonType.Blue
                pressAction: function() { page.store.submitLogin(); }
            }

            Item {
                width: parent.width
                height: Math.max(registrationLink.height, resetLink.height)

                AuthNavigationButton {
                    id: registrationLink
                    objectName: "registrationLink"
                    width: Math.min(implicitWidth, parent.width / 2 - 4)
                    title: Texts.registration
                    alignment: Text.AlignLeft
                    tapAction: function() {
                        if (page.busy)
                            return;
                        page.forceActiveFocus();
                        page.store.openRegistrationScreen();
                    }
                }

                AuthNavigationButton {
                    id: resetLink
                    objectName: "forgotPasswordLink"
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width / 2 - 4)
                    title: Texts.forgotPasswordButtonTitle
                    alignment: Text.AlignRight
                    tapAction: function() {
                        if (page.busy)
                            return;
                        page.forceActiveFocus();
                        page.store.openForgotPasswordScreen();
                    }
                }
            }
        }
    }
}
