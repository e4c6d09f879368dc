import QtQuick
import Orlix.App

// The form's priority or department: the chosen value, or the first value in
// grey while none is chosen, and an arrow to the option page.
CustomInkWell {
    id: root

    property string text
    property bool chosen: false

    kind: CustomInkWellType.InkWell
    radius: 10
    height: 40

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: UIThemes.buttonPrimaryBackgroundIcon
    }
    Text {
        objectName: "selectionText"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 30 - 8 - 10
        textFormat: Text.PlainText
        text: root.text
        font: UIThemes.headline11Medium
        color: root.chosen ? "white" : UIThemes.textFieldHintGrey
        wrapMode: Text.WordWrap
    }
    AssetIcon {
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        width: 8
        height: 14
        path: "assets/desktop_icons/chevron_right.svg"
        color: "white"
    }
}
