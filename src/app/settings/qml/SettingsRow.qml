import QtQuick
import Orlix.App

// One row of the settings page: a title with an optional subtitle under it,
// and at the right either a switch showing `value` or a value in bold with
// its flag. Only the switch reacts, unless the row has a tap action of its own.
Item {
    id: root

    property string title
    property string subtitle
    property bool value: false
    // Called with the switch's new value; null: the row shows the value.
    property var switchAction: null
    property string valueText
    property string valueFlag
    // A tap anywhere on the row; null for none.
    property var tapAction: null

    implicitWidth: 300
    implicitHeight: Math.max(texts.implicitHeight, right.height)

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: right.left
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter

        Text {
            objectName: "settingsRowTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: root.title
            font: UIThemes.headline14Medium
            color: "white"
            wrapMode: Text.WordWrap
        }

        Text {
            objectName: "settingsRowSubtitle"
            width: parent.width
            visible: root.subtitle.length > 0
            textFormat: Text.PlainText
            text: root.subtitle
            font: UIThemes.headline12Medium
            color: UIThemes.inactiveText
            wrapMode: Text.WordWrap
        }
    }

    CustomInkWell {
        objectName: "settingsRowTap"
        anchors.fill: parent
        visible: root.tapAction !== null
        hoverColor: "transparent"
        tapAction: root.tapAction
        accessibleName: root.valueText.length > 0 ? root.title + ", " + root.valueText : root.title
    }

    Item {
        id: right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: root.switchAction !== null ? toggle.width : valueView.implicitWidth
        height: root.switchAction !== null ? toggle.height : valueView.implicitHeight

        AnimatedToggle {
            id: toggle
            objectName: "settingsSwitch"
            visible: root.switchAction !== null
            valueSwitch: root.value
            activeColor: "#FF147AFF"
            inactiveColor: UIThemes.inactiveSwitchColor
            changeAction: root.switchAction
            accessibleName: root.title
        }

        Row {
            id: valueView
            visible: root.switchAction === null
            spacing: 11

            Text {
                objectName: "settingsRowValue"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.valueText
                font: UIThemes.body14Bold
                color: "white"
            }

            SafeCircleFlag {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.valueFlag.length > 0
                size: 20
                flagPathIcon: root.valueFlag
            }
        }
    }
}
