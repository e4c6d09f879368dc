pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// The system-style alert of this desktop: the house box with a title in the
// given colour, the message, and a column of full-width actions. Each action
// is {text, action, color (optional), enabled (optional), name (optional)}.
Rectangle {
    id: root

    property string title
    property color titleColor: "white"
    property string message
    property string detail
    property color detailColor: UIThemes.redAccentColor
    property var actions: []
    property real boxWidth: 325

    width: boxWidth
    height: column.implicitHeight + 36
    color: UIThemes.buttonPrimaryBackgroundIcon
    radius: 12
    border.width: 2
    border.color: UIThemes.colorBlack()

    Column {
        id: column
        x: 20
        y: 18
        width: root.width - 40

        Text {
            objectName: "platformAlertTitle"
            visible: root.title.length > 0
            width: parent.width
            textFormat: Text.PlainText
            text: root.title
            font: UIThemes.body14Bold
            color: root.titleColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item { width: 1; height: 8 }

        Text {
            objectName: "platformAlertMessage"
            width: parent.width
            textFormat: Text.PlainText
            text: root.message
            font: UIThemes.headline11Regular
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item { width: 1; height: 12; visible: root.detail.length > 0 }

        Text {
            objectName: "platformAlertDetail"
            visible: root.detail.length > 0
            width: parent.width
            textFormat: Text.PlainText
            text: root.detail
            font: UIThemes.headline11Regular
            color: root.detailColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item { width: 1; height: 14 }

        Repeater {
            model: root.actions

            delegate: Column {
                id: actionRow
                required property var modelData
                readonly property bool actionEnabled: modelData.enabled === undefined || modelData.enabled
                width: column.width

                Rectangle { width: parent.width; height: 1; color: UIThemes.trackScrollbar }

                // A caption too long for one line takes two; none is cut.
                CustomInkWell {
                    objectName: actionRow.modelData.name !== undefined ? actionRow.modelData.name : ""
                    width: parent.width
                    height: Math.max(36, caption.implicitHeight + 12)
                    isEnabled: actionRow.actionEnabled
                    tapAction: actionRow.modelData.action !== undefined ? actionRow.modelData.action : null

                    Text {
                        id: caption
                        anchors.fill: parent
                        textFormat: Text.PlainText
                        text: actionRow.modelData.text
                        font: UIThemes.body13Bold
                        color: actionRow.modelData.color !== undefined ? actionRow.modelData.color : UIThemes.blueText
                        opacity: actionRow.actionEnabled ? 1 : 0.4
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
