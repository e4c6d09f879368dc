import QtQuick
import Orlix.App

// "/notif_permit": after the consent, the request to allow notifications;
// "Continue" asks the system and goes back to the start.
MainScaffold {
    id: page
    objectName: "notificationsRequestScreen"

    OnboardingActions {
        id: actions
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 49

        Flickable {
            id: scroller
            anchors.top: parent.top
            anchors.topMargin: 100
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: continueButton.top
            anchors.bottomMargin: 20
            contentWidth: width
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Column {
                id: column
                width: scroller.width
                readonly property real slot: OnboardingRules.permissionSlotHeight(scroller.height)

                CircleWidget {
                    objectName: "permissionSlot"
                    width: parent.width
                    height: column.slot

                    AssetIcon {
                        objectName: "permissionPicture"
                        x: 10
                        width: column.slot * 0.6
                        height: column.slot * 0.6
                        path: "assets/desktop_icons/bell.svg"
                        color: "white"
                    }
                }

                Item { width: 1; height: 20 }

                Text {
                    objectName: "permissionTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Texts.allowPermissionsTitle
                    font: UIThemes.title20Bold
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }

                Item { width: 1; height: 10 }

                Text {
                    objectName: "permissionDescription"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(460, parent.width)
                    textFormat: Text.PlainText
                    text: Texts.allowPermissionsDescription
                    font: UIThemes.body14Regular
                    color: UIThemes.greyLightColor
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }

                // Said before the choice is made: it holds for this run only.
                Item { width: 1; height: unsavedNotice.visible ? 10 : 0 }

                SettingsNotSavedNotice {
                    id: unsavedNotice
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(460, parent.width)
                }
            }
        }

        AppButton {
            id: continueButton
            objectName: "permissionContinue"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: 300
            text: Texts.continueButton
            type: ButtonType.Blue
            pressAction: function() { actions.allowNotifications(); }
        }
    }
}
