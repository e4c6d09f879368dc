import QtQuick
import Orlix.App

// "/greeting": the welcome with the consent to the terms of use and the
// privacy policy, whose links open the documents over this page; "Accept"
// records the consent and goes on to the notification request.
MainScaffold {
    id: page
    objectName: "greetingScreen"

    OnboardingActions {
        id: actions
    }

    Item {
        id: safeArea
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 49

        Flickable {
            id: scroller
            objectName: "greetingScroller"
            anchors.top: parent.top
            anchors.topMargin: 100
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: acceptButton.top
            anchors.bottomMargin: 20
            contentWidth: width
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Column {
                id: column
                width: scroller.width
                readonly property real slot: OnboardingRules.greetingSlotHeight(scroller.height)

                CircleWidget {
                    objectName: "greetingSlot"
                    width: parent.width
                    height: column.slot

                    AssetImage {
                        objectName: "greetingLogo"
                        width: column.slot * 154 / 150
                        height: column.slot
                        fillMode: Image.PreserveAspectFit
                        path: "assets/desktop_images/logo_element.png"
                    }
                }

                Item { width: 1; height: 12 }

                AssetImage {
                    objectName: "greetingWordMark"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 172
                    height: 35
                    path: "assets/images/logo_word.png"
                    fillMode: Image.PreserveAspectFit
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "OrlixVPN"
                }

                Item { width: 1; height: 15 }

                Text {
                    objectName: "greetingWelcome"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Texts.welcome
                    font: UIThemes.title20Bold
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }

                Item { width: 1; height: 10 }

                Text {
                    id: consent
                    objectName: "greetingConsent"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(460, parent.width)
                    text: Texts.localeName, OnboardingRules.consentText(Texts.localeName)
                    textFormat: Text.StyledText
                    font: UIThemes.body14Regular
                    color: UIThemes.greyLightColor
                    linkColor: UIThemes.greyLightColor
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    onLinkActivated: function(link) { actions.openDocument(link, Texts.localeName); }
                    LinkTargets {
                        text: consent.text
                        linkAction: function(link) { actions.openDocument(link, Texts.localeName); }
                    }

                    HoverHandler {
                        cursorShape: consent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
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
            id: acceptButton
            objectName: "greetingAccept"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: 300
            text: Texts.accept
            type: ButtonType.Blue
            pressAction: function() { actions.acceptTerms(); }
        }
    }
}
