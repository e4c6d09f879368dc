import QtQuick
import Orlix.App

// The picture and text of an empty list.
Item {
    id: root

    property string text

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 12

        AssetImage {
            objectName: "emptyStateImage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 100
            fillMode: Image.PreserveAspectFit
            path: "assets/images/empty_servers.png"
        }

        Text {
            objectName: "emptyStateText"
            width: parent.width
            textFormat: Text.PlainText
            text: root.text
            font: UIThemes.headline12Medium
            color: "#FF424262"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
