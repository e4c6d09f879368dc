import QtQuick
import Orlix.App

// Where the user is seen from: the country's flag, then "Your IP: " and the
// address over the country's name while no tunnel is up, else the name alone.
Row {
    id: root

    property HomeScreenState home: null

    readonly property bool ownAddress: root.home !== null && root.home.showsOwnAddress
    readonly property var labelParts: KitRules.labelledParts(Texts.yourIpLabel, Texts.localeName)

    spacing: 11

    SafeCircleFlag {
        anchors.verticalCenter: parent.verticalCenter
        size: 40
        flagPathIcon: root.home ? root.home.addressCountryCode : ""
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Row {
            visible: root.ownAddress
            Text {
                objectName: "yourIpLabel"
                textFormat: Text.PlainText
                text: root.labelParts.before
                color: "white"
                font: UIThemes.body14Medium
            }
            Text {
                objectName: "yourIpAddress"
                textFormat: Text.PlainText
                text: (root.home ? root.home.address : "") + root.labelParts.after
                color: "white"
                font: UIThemes.body14Bold
            }
        }

        Text {
            objectName: "addressCountryName"
            textFormat: Text.PlainText
            text: root.home ? root.home.addressCountryName : ""
            color: root.ownAddress ? UIThemes.greyLightColor : "white"
            font: root.ownAddress ? UIThemes.caption12Medium : UIThemes.title16SemiBold
        }
    }
}
