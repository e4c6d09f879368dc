import QtQuick
import Orlix.App

// Where the user is seen from: the country's flag, then "Your IP: " and the
// address over the country's name while no tunnel is up, else the name alone.
// The flag is always whole; an address or a name from the backend too long
// for `maximumWidth` is cut short with an ellipsis.
Row {
    id: root

    property HomeScreenState home: null
    property real maximumWidth: Infinity

    readonly property bool ownAddress: root.home !== null && root.home.showsOwnAddress
    readonly property var labelParts: KitRules.labelledParts(Texts.yourIpLabel, Texts.localeName)
    // What the texts beside the flag may take.
    readonly property real textRoom: Math.max(0, root.maximumWidth - flag.width - root.spacing)

    spacing: 11

    SafeCircleFlag {
        id: flag
        objectName: "homeAddressFlag"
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
                id: label
                objectName: "yourIpLabel"
                textFormat: Text.PlainText
                text: root.labelParts.before
                color: "white"
                font: UIThemes.body14Medium
            }
            Text {
                objectName: "yourIpAddress"
                readonly property bool ellipsisAllowed: true
                width: Math.min(implicitWidth, Math.max(0, root.textRoom - label.implicitWidth - after.implicitWidth))
                textFormat: Text.PlainText
                text: root.home ? root.home.address : ""
                color: "white"
                font: UIThemes.body14Bold
                elide: Text.ElideRight
            }
            Text {
                id: after
                objectName: "yourIpAfter"
                visible: text.length > 0
                textFormat: Text.PlainText
                text: root.labelParts.after
                color: "white"
                font: UIThemes.body14Medium
            }
        }

        Text {
            objectName: "addressCountryName"
            readonly property bool ellipsisAllowed: true
            width: Math.min(implicitWidth, root.textRoom)
            textFormat: Text.PlainText
            text: root.home ? root.home.addressCountryName : ""
            color: root.ownAddress ? UIThemes.greyLightColor : "white"
            font: root.ownAddress ? UIThemes.caption12Medium : UIThemes.title16SemiBold
            elide: Text.ElideRight
        }
    }
}
