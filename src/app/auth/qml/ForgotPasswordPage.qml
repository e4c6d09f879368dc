import QtQuick
import Orlix.App

// "/forgot_password": the e-mail and the reset button, which counts down
// before it may send again, and the links to the registration and back to
// the sign-in. Every rule is the store's.
AuthFlow {
    id: page
    objectName: "forgotPasswordPage"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.authScope : null
    property AuthStore store: page.scope ? page.scope.store("authStore") as AuthStore : null
    readonly property bool busy: page.store !== null && page.store.methodIsLoading
    readonly property bool forgetShowed: page.store === null || page.store.isButtonForgetShowed
    readonly property bool timerFinished: page.store === null || page.store.isTimerFinished
    readonly property bool resetDisabled: AuthRules.resetButtonDisabled(page.forgetShowed, page.timerFinished)

    support: page.scope ? page.scope.store("authSupport") as AuthSupport : null

    Column {
        width: parent.width

        Text {
            objectName: "forgotPasswordTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: Texts.forgotPasswordTitle
            font: UIThemes.title20Bold
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item { width: 1; height: 18 }

        CustomInputField {
            objectName: "forgotPasswordEmail"
            width: parent.width
            height: 46
            hintText: Texts.emailHint
            text: page.store ? page.store.emailText : ""
            errorText: page.store ? page.store.errorMessageEmail : ""
            changeAction: function(text) { page.store.setEmailText(text); }
            // Enter asks for the link, as the button does.
            editingCompleteAction: function() { resetButton.activate(); }
        }

        Item { width: 1; height: 15 }

        Column {
            width: 300
            anchors.horizontalCenter: parent.horizontalCenter

            AppButton {
                id: resetButton
                objectName: "resetButton"
                width: parent.width
                height: 55
                text: AuthRules.resetButtonText(Texts.localeName, page.forgetShowed, page.timerFinished,
                                                page.store ? page.store.secondsRemaining : 0)
                type: page.busy ? ButtonType.Loading : ButtonType.Blue
                opacity: page.resetDisabled ? 0.45 : 1
                pressAction: page.resetDisabled ? null : function() { page.store.submitForgotPassword(); }

                // The countdown's button shows that it takes no taps.
                MouseArea {
                    anchors.fill: parent
                    visible: page.resetDisabled
                    hoverEnabled: true
                    cursorShape: Qt.ForbiddenCursor
                    // Shows the forbidden cursor over the disabled button, which speaks for itself.
                    Accessible.ignored: true
                }
            }

            Item {
                width: parent.width
                height: Math.max(registrationLink.height, signInLink.height)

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

                // Works while a request runs too: it also stops the countdown.
                AuthNavigationButton {
                    id: signInLink
                    objectName: "signInLink"
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width / 2 - 4)
                    title: Texts.signIn
                    alignment: Text.AlignRight
                    tapAction: function() {
                        page.forceActiveFocus();
                        page.store.clearTimer();
                        page.store.openAuthScreen();
                    }
                }
            }
        }
    }
}
