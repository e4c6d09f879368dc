import QtQuick
import Orlix.App

// The account page: the signed-in name, the way to a new password, and the
// deletion of the account, which the shell's inline dialog confirms.
Item {
    id: root
    objectName: "accountView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property UserStore userStore: root.scope ? root.scope.store("userStore") as UserStore : null
    property MainStore mainStore: root.scope ? root.scope.store("mainStore") as MainStore : null

    Item {
        id: upper
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: deleteButton.top

        Column {
            anchors.centerIn: parent
            width: parent.width - 35
            spacing: 0

            Text {
                objectName: "accountLoginCaption"
                width: parent.width
                textFormat: Text.PlainText
                text: Texts.yourLoginTitle
                font: UIThemes.caption12Semibold
                color: UIThemes.greyTextColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Item { width: 1; height: 5 }
            Text {
                objectName: "accountUsername"
                width: parent.width
                textFormat: Text.PlainText
                text: root.userStore ? root.userStore.username : ""
                font: UIThemes.title20Bold
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item { width: 1; height: 20 }
            AppButton {
                objectName: "changePasswordButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 300
                height: 55
                type: ButtonType.Blue
                text: Texts.changePassword
                pressAction: function() { root.userStore.openRecoveryView(); }
            }
        }
    }

    AppButton {
        id: deleteButton
        objectName: "deleteAccountButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 25
        width: 300
        height: 55
        type: ButtonType.Secondary
        text: Texts.deleteAccountTitle
        pressAction: function() { root.mainStore.toggleDeleteAccountDialog(); }
    }
}
