import QtQuick
import Orlix.App

// The box of the house alert: title, message and one or two text actions.
// Its actions only call back; nothing here closes it. A caption longer than
// its half of the row wraps, so the two never run into each other. Each
// action's whole half of the row takes the click.
Rectangle {
    id: root

    property string title
    property string message
    property real boxWidth: AppPlatformConfig.isDesktop ? KitRules.alertWidth : 300
    property real paddingLeft: 20
    property real paddingRight: 20
    property real paddingTop: 18
    property real paddingBottom: 18
    property var okAction: null
    property var cancelAction: null
    property var okText: undefined
    property var cancelText: undefined
    property var okAlignment: undefined
    property var cancelAlignment: undefined
    property var okRightPadding: undefined
    property var cancelLeftPadding: undefined
    property real actionsTopPadding: 20
    property bool singleAction: false
    property color okColor: UIThemes.blueText

    readonly property var actions: KitRules.alertActions(cancelAction !== null, singleAction, okText, cancelText,
                                                         okAlignment, cancelAlignment, okRightPadding,
                                                         cancelLeftPadding, Texts.noButton)

    width: boxWidth
    height: column.implicitHeight + paddingTop + paddingBottom
    color: UIThemes.buttonPrimaryBackgroundIcon
    radius: KitRules.alertRadius
    border.width: 2
    border.color: UIThemes.colorBlack()

    Accessible.role: Accessible.Dialog
    Accessible.name: root.title
    Accessible.description: root.message

    Column {
        id: column
        x: root.paddingLeft
        y: root.paddingTop
        width: root.width - root.paddingLeft - root.paddingRight

        Text {
            objectName: "alertTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: root.title
            font: UIThemes.body14Bold
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item { width: 1; height: 6 }

        Text {
            objectName: "alertMessage"
            x: 30
            width: parent.width - 60
            textFormat: Text.PlainText
            text: root.message
            font: UIThemes.headline11Regular
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Item { width: 1; height: root.actionsTopPadding }

        Row {
            width: parent.width
            height: Math.max(24, cancelLabel.visible ? cancelLabel.height : 0, okLabel.height)

            Item {
                id: cancelCell
                objectName: "alertCancelCell"
                visible: root.actions.hasCancel
                width: parent.width / 2
                height: parent.height
                readonly property real room: (root.actions.cancelAlignment & Qt.AlignLeft)
                                             ? width - root.actions.cancelLeftPadding : width

                // The whole cell takes the click and shows the hover.
                CustomInkWell {
                    objectName: "alertCancel"
                    anchors.fill: parent
                    // Sized by its cell, never by the word it places.
                    implicitWidth: 0
                    implicitHeight: 0
                    radius: 6
                    tapAction: root.cancelAction
                    accessibleName: root.actions.cancelText
                    Text {
                        id: cancelLabel
                        objectName: "alertCancelText"
                        anchors.verticalCenter: parent.verticalCenter
                        x: (root.actions.cancelAlignment & Qt.AlignRight) ? parent.width - width
                           : (root.actions.cancelAlignment & Qt.AlignLeft) ? root.actions.cancelLeftPadding
                           : (parent.width - width) / 2
                        width: Math.min(Math.ceil(implicitWidth), cancelCell.room)
                        wrapMode: Text.Wrap
                        horizontalAlignment: (root.actions.cancelAlignment & Qt.AlignRight) ? Text.AlignRight
                                             : (root.actions.cancelAlignment & Qt.AlignLeft) ? Text.AlignLeft
                                             : Text.AlignHCenter
                        textFormat: Text.PlainText
                        text: root.actions.cancelText
                        font: UIThemes.body13Bold
                        color: UIThemes.textFieldHintGrey
                    }
                }
            }

            Item {
                id: okCell
                objectName: "alertOkCell"
                width: root.actions.hasCancel ? parent.width / 2 : parent.width
                height: parent.height
                readonly property real room: (root.actions.okAlignment & Qt.AlignRight)
                                             ? width - root.actions.okRightPadding : width

                CustomInkWell {
                    objectName: "alertOk"
                    anchors.fill: parent
                    // Sized by its cell, never by the word it places.
                    implicitWidth: 0
                    implicitHeight: 0
                    radius: 6
                    tapAction: root.okAction
                    accessibleName: root.actions.okText
                    Text {
                        id: okLabel
                        objectName: "alertOkText"
                        anchors.verticalCenter: parent.verticalCenter
                        x: (root.actions.okAlignment & Qt.AlignRight) ? parent.width - width - root.actions.okRightPadding
                           : (root.actions.okAlignment & Qt.AlignLeft) ? 0
                           : (parent.width - width) / 2
                        width: Math.min(Math.ceil(implicitWidth), okCell.room)
                        wrapMode: Text.Wrap
                        horizontalAlignment: (root.actions.okAlignment & Qt.AlignRight) ? Text.AlignRight
                                             : (root.actions.okAlignment & Qt.AlignLeft) ? Text.AlignLeft
                                             : Text.AlignHCenter
                        textFormat: Text.PlainText
                        text: root.actions.okText
                        font: UIThemes.body13Bold
                        color: root.okColor
                    }
                }
            }
        }
    }
}
