import QtQuick
import Orlix.App

// One signed-in device: its name and when it was last seen; other devices
// have a close icon (a spinner while their sign-out runs).
Rectangle {
    id: root

    // {id, title, isCurrent, lastLogin, isDeleting} as the store gives it.
    property var session: ({})
    property var deleteAction: null

    implicitHeight: Math.max(52, texts.implicitHeight + 20)
    radius: 14
    color: UIThemes.textFieldBlack

    Column {
        id: texts
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 32 - (root.session.isCurrent ? 0 : 12 + 20)
        spacing: 2

        Text {
            objectName: "sessionTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: root.session.title.length > 0 ? root.session.title : Texts.unknownDevice
            font: UIThemes.body14SemiBold
            color: "white"
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Text {
            objectName: "sessionSubtitle"
            width: parent.width
            textFormat: Text.PlainText
            text: root.session.isCurrent ? Texts.currentDevice
                  : root.session.lastLogin.length > 0 ? Texts.lastLogin + ": " + root.session.lastLogin
                  : Texts.lastLoginUnknown
            font: UIThemes.caption10Regular
            color: UIThemes.greyTextColor
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    Item {
        objectName: "sessionClose"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        visible: !root.session.isCurrent

        LoadingIndicator {
            objectName: "sessionDeleting"
            anchors.fill: parent
            visible: root.session.isDeleting === true
        }
        CustomInkWell {
            objectName: "sessionCloseIcon"
            anchors.fill: parent
            visible: root.session.isDeleting !== true
            tapAction: root.deleteAction
            accessibleName: Texts.endSessionTitle + ", "
                            + (root.session.title.length > 0 ? root.session.title : Texts.unknownDevice)

            AssetIcon {
                anchors.fill: parent
                path: "assets/icons/x.svg"
                color: "white"
            }
        }
    }
}
