pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orlix.App

// The developer-access dialog: the password (focused at once; Enter signs
// in), the server the requests go to, and the switch, cancel and sign-in
// actions. The typed text lives only in the field while the dialog is open.
Popup {
    id: root
    objectName: "developerAccessDialog"

    required property DeveloperAccess access

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    visible: root.access.dialogOpen
    background: null

    T.Overlay.modal: Rectangle {
        objectName: "developerAccessDim"
        color: UIThemes.modalBarrierColor
    }

    function caption(name: string): string {
        if (name === "developerSwitchServer")
            return root.access.usingProdServer ? Texts.switchToDevButton : Texts.switchToProdButton;
        return name === "developerCancel" ? Texts.cancel : Texts.signIn;
    }

    function act(name: string) {
        if (name === "developerSwitchServer")
            root.access.switchServer(password.text);
        else if (name === "developerCancel")
            root.access.cancel();
        else
            root.access.submit(password.text);
    }

    onOpened: password.input.forceActiveFocus()
    onClosed: password.text = ""

    contentWidth: box.implicitWidth
    contentHeight: box.implicitHeight

    // The popup's frame stays nameless for screen readers (Qt 6.4 attaches
    // no Accessible to a Popup); the box is the named dialog.
    Rectangle {
        id: box
        Accessible.role: Accessible.Dialog
        Accessible.name: Texts.developerAccessTitle
        implicitWidth: 325
        implicitHeight: column.implicitHeight + 36
        color: UIThemes.buttonPrimaryBackgroundIcon
        radius: 12
        border.width: 2
        border.color: UIThemes.colorBlack()

        Column {
            id: column
            x: 20
            y: 18
            width: parent.width - 40
            spacing: 12

            Text {
                objectName: "developerAccessTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: Texts.developerAccessTitle
                font: UIThemes.body14Bold
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            CustomInputField {
                id: password
                objectName: "developerPassword"
                width: parent.width
                hintText: Texts.password
                initiallyObscured: true
                editingCompleteAction: function() { root.access.submit(password.text); }
                Component.onCompleted: password.input.passwordCharacter = "•"
            }

            Text {
                objectName: "developerServerLine"
                width: parent.width
                textFormat: Text.PlainText
                text: root.access.usingProdServer ? Texts.currentServerProd : Texts.currentServerDev
                font: UIThemes.headline11Regular
                color: "white"
                wrapMode: Text.WordWrap
            }

            Column {
                width: parent.width

                // Names only, so that a change of server or language keeps the rows.
                Repeater {
                    model: ["developerSwitchServer", "developerCancel", "developerSignIn"]

                    delegate: Column {
                        id: actionRow
                        required property string modelData
                        width: parent ? parent.width : 0

                        Rectangle { width: parent.width; height: 1; color: UIThemes.trackScrollbar }

                        CustomInkWell {
                            objectName: actionRow.modelData
                            width: parent.width
                            height: Math.max(36, caption.implicitHeight + 12)
                            tapAction: function() { root.act(actionRow.modelData); }

                            Text {
                                id: caption
                                anchors.fill: parent
                                textFormat: Text.PlainText
                                text: root.caption(actionRow.modelData)
                                font: UIThemes.body13Bold
                                color: UIThemes.blueText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }
}
