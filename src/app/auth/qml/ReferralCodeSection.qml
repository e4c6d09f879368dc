import QtQuick
import Orlix.App

// The registration's referral code: a title row with a chevron that opens
// and closes the code field in 300 ms. A tap while it moves turns it back
// from where it is. Closed whenever the page is made.
Column {
    id: root

    property alias text: field.text
    property alias errorText: field.errorText
    property var changeAction: null
    // Enter in the code field.
    property var submitAction: null
    property bool expanded: false
    // 0 closed … 1 open; the chevron turns with it up to half a turn.
    property real expansion: root.expanded ? 1 : 0

    Behavior on expansion {
        NumberAnimation { duration: 300 }
    }

    CustomInkWell {
        objectName: "referralToggle"
        anchors.horizontalCenter: parent.horizontalCenter
        hoverColor: "transparent"
        showClickCursor: true
        tapAction: function() { root.expanded = !root.expanded; }

        Row {
            spacing: 8

            Text {
                objectName: "referralTitle"
                textFormat: Text.PlainText
                text: Texts.refferalCode
                font: UIThemes.caption12Medium
                color: "white"
            }

            AssetIcon {
                objectName: "referralChevron"
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                path: "assets/icons/chevron_down.svg"
                color: "white"
                rotation: 180 * root.expansion
            }
        }
    }

    Item {
        objectName: "referralReveal"
        width: root.width
        height: (15 + field.height) * root.expansion
        visible: root.expansion > 0
        clip: true

        CustomInputField {
            id: field
            objectName: "registrationRefCode"
            y: 15
            width: parent.width
            height: 46
            hintText: Texts.code
            passwordToggle: true
            initiallyObscured: false
            changeAction: root.changeAction
            editingCompleteAction: root.submitAction
        }
    }
}
