import QtQuick
import Orlix.App

// One past connection: status, country, address, period, duration, protocol
// and device. Every text comes ready from the presenter.
Rectangle {
    id: root
    objectName: "historyCard"

    property var record: ({})

    implicitHeight: column.implicitHeight + 30
    height: implicitHeight
    radius: 14
    color: UIThemes.buttonPrimaryBackgroundIcon

    Column {
        id: column
        x: 15
        y: 15
        width: root.width - 30

        Row {
            width: column.width
            spacing: 20

            Row {
                id: status
                objectName: "historyStatus"
                spacing: 5
                height: Math.max(20, statusText.implicitHeight)
                // The status takes what it needs, at most half the row.
                width: Math.min(12 + 5 + statusText.implicitWidth, column.width / 2 - 10)

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    radius: 6
                    color: root.record.statusColor !== undefined ? root.record.statusColor : "transparent"
                    Rectangle {
                        objectName: "historyStatusDot"
                        anchors.centerIn: parent
                        visible: root.record.statusDot === true
                        width: 6
                        height: 6
                        radius: 3
                        color: "white"
                    }
                }
                Text {
                    id: statusText
                    objectName: "historyStatusText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, status.width - 17)
                    textFormat: Text.PlainText
                    text: root.record.statusText !== undefined ? root.record.statusText : ""
                    font: UIThemes.body12Medium
                    color: root.record.statusColor !== undefined ? root.record.statusColor : "white"
                    wrapMode: Text.WordWrap
                }
            }

            Row {
                objectName: "historyCountry"
                spacing: 5
                width: column.width - status.width - 20
                height: Math.max(24, countryName.implicitHeight)

                SafeCircleFlag {
                    objectName: "historyFlag"
                    visible: (root.record.countryCode || "").length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    flagPathIcon: root.record.countryCode || ""
                    size: 20
                }
                AssetIcon {
                    objectName: "historyGlobe"
                    visible: (root.record.countryCode || "").length === 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    path: "assets/desktop_icons/global.svg"
                    color: "white"
                }
                Text {
                    id: countryName
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 29
                    textFormat: Text.PlainText
                    text: root.record.countryName || ""
                    font: UIThemes.body12Bold
                    color: "white"
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
            }
        }

        Item { width: 1; height: 4 }

        Row {
            objectName: "historyIp"
            width: column.width
            Text {
                id: ipLabel
                textFormat: Text.PlainText
                text: root.record.ipLabel || ""
                font: UIThemes.headline11Medium
                color: UIThemes.greyTextColor
            }
            Text {
                width: column.width - ipLabel.implicitWidth
                textFormat: Text.PlainText
                text: (root.record.ip || "") + (root.record.ipAfter || "")
                font: UIThemes.headline11Medium
                color: "white"
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }
        }

        Item { width: 1; height: 15 }

        Row {
            width: column.width
            spacing: 20
            HistoryIconText {
                objectName: "historyPeriod"
                width: (column.width - 20) / 2
                iconPath: "assets/icons/clock.svg"
                text: root.record.period || ""
            }
            HistoryIconText {
                objectName: "historyDuration"
                width: (column.width - 20) / 2
                iconPath: "assets/icons/clock.svg"
                text: root.record.duration || ""
            }
        }

        Item { width: 1; height: 15 }

        Row {
            width: column.width
            spacing: 20
            HistoryIconText {
                objectName: "historyProtocol"
                width: (column.width - 20) / 2
                iconPath: "assets/icons/protocol.svg"
                text: root.record.protocol || ""
            }
            HistoryIconText {
                objectName: "historyDevice"
                width: (column.width - 20) / 2
                iconPath: "assets/icons/device.svg"
                text: root.record.device || ""
            }
        }
    }
}
