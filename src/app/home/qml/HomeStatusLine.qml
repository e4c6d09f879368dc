import QtQuick
import Orlix.App

// "Status: " and the state's title in the state's colour.
Row {
    id: root

    property HomeScreenState home: null

    readonly property int status: root.home ? root.home.status : 0
    readonly property var labelParts: KitRules.labelledParts(Texts.statusTitle, Texts.localeName)

    Text {
        objectName: "statusLabel"
        textFormat: Text.PlainText
        text: root.labelParts.before
        color: "white"
        font: UIThemes.body14Medium
    }
    Text {
        objectName: "statusTitle"
        textFormat: Text.PlainText
        text: (root.home ? root.home.statusTitle(root.status, Texts.localeName) : "") + root.labelParts.after
        color: root.home ? root.home.statusColor : "white"
        font: UIThemes.body14Bold
    }
}
