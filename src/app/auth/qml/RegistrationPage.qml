import QtQuick
import Orlix.App

// "/registration": e-mail, password twice with the password rule under them,
// the optional referral code, the sign-up button and the way back to the
// sign-in. Every rule is the store's.
AuthFlow {
    id: page
    objectName: "registrationPage"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.authScope : null
    property AuthStore store: page.scope ? page.scope.store("authStore") as AuthStore : null
    readonly property bool busy: page.store !== null && page.store.methodIsLoading

    support: page.scope ? page.scope.store("authSupport") as AuthSupport : null

    Column {
        width: parent.width

        Text {
            objectName: "registrationTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: Texts.registration
            font: UIThemes.title20Bold
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item { width: 1; height: 18 }

        CustomInputField {
            objectName: "registrationEmail"
            width: parent.width
            height: 46
            hintText: Texts.emailHint
            text: page.store ? page.store.emailText : ""
            errorText: page.store ? page.store.errorMessageEmail : ""
            changeAction: function(text) { page.store.setEmailText(text); }
        }

        Item { width: 1; height: 15 }

        CustomInputField {
            objectName: "registrationPassword"
            width: parent.width
            height: 46
            hintText: Texts.password
            initiallyObscured: true
            passwordToggle: true
            text: page.store ? page.store.passwordText : ""
            errorText: page.store ? page.store.errorMessagePassword : ""
            changeAction: function(text) { page.store.setPasswordText(text); }
        }

        Item { width: 1; height: 15 }

        CustomInputField {
            objectName: "registrationRepeatePassword"
            width: parent.width
            height: 46
            hintText: Texts.repeatePassword
            initiallyObscured: true
            passwordToggle: true
            text: page.store ? page.store.repeatePassword : ""
            errorText: page.store ? page.store.errorMessageRepeatePassword : ""
            changeAction: function(text) { page.store.setRepeatePassword(text); }
            // Enter signs up, as the button does.
            editingCompleteAction: function() { signUpButton.activate(); }
        }

        Item { width: 1; height: 5 }

        Text {
            objectName: "passwordRule"
            width: parent.width
            textFormat: Text.PlainText
            text: "* " + Texts.badPassword
            font: UIThemes.caption10Regular
            color: UIThemes.greyTextColor
            wrapMode: Text.WordWrap
        }

        Item { width: 1; height: 15 }

        ReferralCodeSection {
            objectName: "referralSection"
            width: parent.width
            text: page.store ? page.store.refCodeText : ""
            errorText: page.store ? page.store.errorMessageRefCode : ""
            changeAction: function(text) { page.store.setRefCodeText(text); }
            submitAction: function() { signUpButton.activate(); }
        }

        Item { width: 1; height: 15 }

        Column {
            width: 300
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4

            AppButton {
                id: signUpButton
                objectName: "signUpButton"
                width: parent.width
                text: Texts.registerButtonTitle
                type: page.busy ? ButtonType.Loading : ButtonType.Blue
                pressAction: function() { page.store.submitRegistration(); }
            }

            Item {
                width: parent.width
                height: Math.max(haveAccount.implicitHeight, signInLink.height)

                Text {
                    id: haveAccount
                    objectName: "registerLoginText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - signInLink.width - 8)
                    textFormat: Text.PlainText
                    text: Texts.registerLoginText
                    font: UIThemes.caption12Medium
                    color: UIThemes.colorWhite(400)
                    wrapMode: Text.WordWrap
                }

                AuthNavigationButton {
                    id: signInLink
                    objectName: "signInLink"
                    anchors.right: parent.right
                    title: Texts.signIn
                    textColor: "white"
                    alignment: Text.AlignRight
                    tapAction: function() {
                        if (page.busy)
                            return;
                        page.forceActiveFocus();
                        page.store.openAuthScreen();
                    }
                }
            }
        }
    }
}
