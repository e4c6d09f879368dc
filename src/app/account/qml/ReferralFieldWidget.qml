import QtQuick
import Orlix.App

// A value to copy: its short text, optionally a "+", and the copy icon. After
// a copy the field reads "the data is copied" for two seconds.
Rectangle {
    id: root

    property string shownText
    property string copiedText
    property var addAction: null

    implicitHeight: 46
    radius: 10
    color: UIThemes.textFieldBlack

    CopyFeedback {
        id: feedback
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 0

        Text {
            objectName: "referralFieldText"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (root.addAction !== null ? 15 + 20 : 0) - 15 - 12
            textFormat: Text.PlainText
            text: feedback.copied ? Texts.dataIsCopied : root.shownText
            font: UIThemes.caption12Medium
            color: feedback.copied ? "#FF5FC17D" : "#FF7C7F90"
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Item { width: 12; height: 1 }
        CustomInkWell {
            objectName: "referralFieldAdd"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.addAction !== null
            width: visible ? 15 : 0
            height: 15
            tapAction: root.addAction
            accessibleName: Texts.addCouponTitle

            AssetIcon {
                anchors.fill: parent
                path: "assets/desktop_icons/plus.svg"
            }
        }
        Item { width: root.addAction !== null ? 20 : 0; height: 1 }
        CustomInkWell {
            objectName: "referralFieldCopy"
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            tapAction: function() { feedback.copy(root.copiedText); }
            accessibleName: Texts.copyTitle + ", " + root.shownText

            AssetIcon {
                anchors.fill: parent
                path: "assets/icons/copy.svg"
            }
        }
    }
}
