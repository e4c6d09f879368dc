import QtQuick
import Orlix.App

// The password change: the current password, the new one twice, the rule,
// and "Apply". The fields belong to the user store and outlive the page.
AppScaffold {
    id: root
    objectName: "recoveryPasswordView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property UserStore userStore: root.scope ? root.scope.store("userStore") as UserStore : null

    title: Texts.account
    maxTitleLines: 1
    backAction: function() { root.userStore.closeRecoveryView(); }

    Column {
        width: parent.width
        spacing: 0

        CustomInputField {
            objectName: "oldPassword"
            width: parent.width
            hintText: Texts.currentPass
            textFont: UIThemes.body14Regular
            hintFont: UIThemes.headline11SemiBold
            height: Math.max(46, implicitHeight - KitRules.inputHeight + 46)
            initiallyObscured: true
            passwordToggle: true
            text: root.userStore ? root.userStore.currentPasswordText : ""
            errorText: root.userStore ? root.userStore.errorMessageCurrentPassword : ""
            changeAction: function(text) { root.userStore.setCurrentPasswordText(text); }
        }
        Item { width: 1; height: 15 }
        CustomInputField {
            objectName: "newPassword"
            width: parent.width
            hintText: Texts.newPass
            textFont: UIThemes.body14Regular
            hintFont: UIThemes.headline11SemiBold
            height: Math.max(46, implicitHeight - KitRules.inputHeight + 46)
            initiallyObscured: true
            passwordToggle: true
            text: root.userStore ? root.userStore.newPasswordText : ""
            errorText: root.userStore ? root.userStore.errorMessageNewPassword : ""
            changeAction: function(text) { root.userStore.setNewPasswordText(text); }
        }
        Item { width: 1; height: 15 }
        CustomInputField {
            objectName: "confirmNewPassword"
            width: parent.width
            hintText: Texts.confirmNewPass
            textFont: UIThemes.body14Regular
            hintFont: UIThemes.headline11SemiBold
            height: Math.max(46, implicitHeight - KitRules.inputHeight + 46)
            initiallyObscured: true
            passwordToggle: true
            text: root.userStore ? root.userStore.repeatNewPasswordText : ""
            errorText: root.userStore ? root.userStore.errorMessageRepeatNewPassword : ""
            changeAction: function(text) { root.userStore.setRepeatNewPasswordText(text); }
            // Enter applies, as the button does.
            editingCompleteAction: function() { applyButton.activate(); }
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
        AppButton {
            id: applyButton
            objectName: "applyPasswordButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300
            height: 55
            type: ButtonType.Blue
            text: Texts.apply
            pressAction: function() { root.userStore.submitRecoveryPassword(); }
        }
    }
}
