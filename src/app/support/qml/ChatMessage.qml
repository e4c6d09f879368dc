import QtQuick
import Orlix.App

// One message: support's on the left, the user's own on the right; the
// bubble's bottom corner on the sender's side is square.
Item {
    id: root

    property string messageText
    property bool fromSupport: false
    property string timeText

    objectName: root.fromSupport ? "supportMessage" : "ownMessage"
    implicitHeight: 20 + bubble.height + (root.timeText.length > 0 ? 5 + time.implicitHeight : 0)
    height: implicitHeight

    Rectangle {
        id: bubble
        objectName: "messageBubble"
        y: 20
        x: root.fromSupport ? 0 : root.width - width
        width: Math.min(320, root.width, body.implicitWidth + 40)
        height: body.implicitHeight + 30
        radius: 10
        clip: true
        color: root.fromSupport ? UIThemes.buttonPrimaryBackgroundIcon : "#FF303348"

        // The square corner.
        Rectangle {
            objectName: "squareCorner"
            x: root.fromSupport ? 0 : parent.width - width
            y: parent.height - height
            width: 10
            height: 10
            color: parent.color
        }

        Text {
            id: body
            objectName: "messageText"
            x: 20
            y: 15
            width: Math.min(implicitWidth, 320 - 40, root.width - 40)
            textFormat: Text.PlainText
            text: root.messageText
            font: UIThemes.caption12Medium
            color: root.fromSupport ? UIThemes.textFieldHintGrey : "#FFA0A6C4"
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
    }

    Text {
        id: time
        objectName: "messageTime"
        visible: root.timeText.length > 0
        anchors.top: bubble.bottom
        anchors.topMargin: 5
        x: root.fromSupport ? 0 : root.width - width
        textFormat: Text.PlainText
        text: root.timeText
        font: UIThemes.caption10Regular
        color: UIThemes.textFieldHintGrey
    }
}
