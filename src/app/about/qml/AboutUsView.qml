import QtQuick
import Orlix.App

// About the application: the marks and the version at the top, the company's
// details at the bottom; the e-mail address opens a message to support.
Item {
    id: root
    objectName: "aboutUsView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property MainStore mainStore: root.scope ? root.scope.store("mainStore") as MainStore : null

    Column {
        objectName: "aboutTop"
        y: 105
        width: parent.width
        spacing: 0

        AssetImage {
            objectName: "aboutLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            height: 160
            path: "assets/desktop_images/logo_element.png"
            fillMode: Image.PreserveAspectFit
        }
        Item { width: 1; height: 20 }
        AssetImage {
            objectName: "aboutWordMark"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 143
            height: 29
            path: "assets/images/logo_word.png"
            fillMode: Image.PreserveAspectFit
        }
        Item { width: 1; height: 5 }
        Text {
            objectName: "aboutVersion"
            width: parent.width
            textFormat: Text.PlainText
            text: Texts.version + " " + AboutInfo.version
            font: UIThemes.body13SemiBold
            color: "white"
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Column {
        objectName: "aboutCompany"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: parent.width
        spacing: 2

        Text {
            objectName: "aboutCompanyName"
            width: parent.width
            textFormat: Text.PlainText
            text: AboutInfo.companyName
            font: UIThemes.body14Bold
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "aboutCompanyNumber"
            width: parent.width
            textFormat: Text.PlainText
            text: Texts.numberCompanySubtitle + ": " + AboutInfo.companyNumber
            font: UIThemes.headline11Medium
            color: UIThemes.greyTextColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        CustomInkWell {
            objectName: "aboutEmail"
            anchors.horizontalCenter: parent.horizontalCenter
            width: emailText.implicitWidth
            height: emailText.implicitHeight
            tapAction: function() { root.mainStore.requestContactEmail(); }

            Text {
                id: emailText
                objectName: "aboutEmailText"
                textFormat: Text.PlainText
                text: AboutInfo.supportEmail
                font.family: UIThemes.headline11Medium.family
                font.pixelSize: UIThemes.headline11Medium.pixelSize
                font.weight: UIThemes.headline11Medium.weight
                font.underline: true
                color: UIThemes.blueText
            }
        }
        Text {
            objectName: "aboutRights"
            width: parent.width
            textFormat: Text.PlainText
            text: Texts.allRightsReserved
            font: UIThemes.headline11Medium
            color: UIThemes.greyTextColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
