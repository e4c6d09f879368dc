import QtQuick
import Orlix.App

// One contact tile: a picture over its title; the whole tile takes the tap.
CustomInkWell {
    id: root

    property string assetPath
    property string title

    width: 160
    height: 160
    radius: 12
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: UIThemes.withOpacity("white", 0.1)
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 16
        height: 104

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60
            height: 60

            AssetIcon {
                anchors.fill: parent
                visible: KitRules.isVectorAsset(root.assetPath)
                path: visible ? root.assetPath : ""
            }
            AssetImage {
                anchors.fill: parent
                visible: !KitRules.isVectorAsset(root.assetPath)
                path: visible ? root.assetPath : ""
                fillMode: Image.PreserveAspectFit
            }
        }
        Item { width: 1; height: 8 }
        // Two lines fit the box; a long title wraps rather than being cut.
        Text {
            objectName: "contactCardTitle"
            width: parent.width
            height: 36
            textFormat: Text.PlainText
            text: root.title
            font: UIThemes.headline11Medium
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
