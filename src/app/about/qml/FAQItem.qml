import QtQuick
import Orlix.App

// One question of the FAQ: the header toggles the answer below it, and the
// arrow turns half a turn while it opens (back while it closes).
Rectangle {
    id: root

    property string question
    property string answer
    property bool expanded: false

    implicitHeight: header.height + (root.expanded ? body.height : 0)
    radius: 14
    color: UIThemes.textFieldBlack
    clip: true

    CustomInkWell {
        id: header
        objectName: "faqHeader"
        width: parent.width
        height: Math.max(48, questionText.implicitHeight + 24)
        radius: 14
        tapAction: function() { root.expanded = !root.expanded; }

        Text {
            id: questionText
            objectName: "faqQuestion"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 16 - 16 - arrow.width - 12
            textFormat: Text.PlainText
            text: root.question
            font: UIThemes.caption12Medium
            color: "white"
            // A word longer than the line is broken, not run under the arrow.
            wrapMode: Text.Wrap
        }

        AssetIcon {
            id: arrow
            objectName: "faqArrow"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            path: "assets/icons/faq_arrow.svg"
            rotation: root.expanded ? 180 : 0

            Behavior on rotation {
                NumberAnimation { duration: 300 }
            }
        }
    }

    Item {
        id: body
        objectName: "faqBody"
        y: header.height
        width: parent.width
        height: answerText.implicitHeight + 20
        visible: root.expanded

        Text {
            id: answerText
            objectName: "faqAnswer"
            x: 16
            width: parent.width - 32
            textFormat: Text.PlainText
            // Laid out only when shown: a long answer costs nothing closed.
            text: root.expanded ? root.answer : ""
            font: UIThemes.caption10Regular
            color: UIThemes.greyTextColor
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
    }
}
