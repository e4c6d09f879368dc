import QtQuick
import Orlix.App

// The day's traffic: what was used of the quota, and a bar filled by it.
Item {
    id: root

    property HomeScreenState home: null

    readonly property var amounts: root.home
                                   ? root.home.trafficAmounts(root.home.trafficUsedBytes, root.home.trafficTotalBytes,
                                                              Texts.localeName)
                                   : ({used: "", total: ""})

    implicitHeight: card.height

    Rectangle {
        id: card
        x: 14
        width: root.width - 28
        height: 12 + header.height + 14 + 8 + 12
        radius: 14
        color: UIThemes.buttonPrimaryBackgroundIcon

        Item {
            id: header
            x: 12
            y: 12
            width: parent.width - 24
            height: 22

            Row {
                spacing: 10
                anchors.verticalCenter: parent.verticalCenter
                AssetIcon { width: 22; height: 22; path: "assets/icons/traffic_graph.svg" }
                Text {
                    objectName: "trafficUsedTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, header.width - 32 - amountsRow.width - 8)
                    textFormat: Text.PlainText
                    text: Texts.trafficUsed
                    color: "white"
                    font: UIThemes.headline12Medium
                    elide: Text.ElideRight
                }
            }

            Row {
                id: amountsRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "trafficUsedAmount"
                    textFormat: Text.PlainText
                    text: root.amounts.used
                    color: "white"
                    font: UIThemes.body12Bold
                }
                Text {
                    objectName: "trafficTotalAmount"
                    textFormat: Text.PlainText
                    text: " / " + root.amounts.total
                    color: UIThemes.greyLightColor
                    font: UIThemes.body12Medium
                }
            }
        }

        Rectangle {
            objectName: "trafficBar"
            x: 12
            y: header.y + header.height + 14
            width: parent.width - 24
            height: 8
            radius: 4
            color: UIThemes.trafficProgressBackgroundColor

            Rectangle {
                objectName: "trafficBarFill"
                width: parent.width * (root.home ? root.home.trafficFraction : 0)
                height: parent.height
                radius: 4
                color: "#FF67CF86"
            }
        }
    }
}
