import QtQuick
import Orlix.App

// A labelled, outlined text field of the developer page.
Column {
    id: root

    property string label
    property alias hintText: field.hintText
    property alias text: field.text
    property alias changeAction: field.changeAction
    property bool digitsOnly: false

    spacing: 6

    Text {
        objectName: "developerFieldLabel"
        width: parent.width
        textFormat: Text.PlainText
        text: root.label
        font: UIThemes.caption12Medium
        color: UIThemes.colorWhite(400)
        wrapMode: Text.WordWrap
    }

    Rectangle {
        width: parent.width
        height: field.height + 2
        radius: AppPlatformConfig.inputRadius + 1
        color: "transparent"
        border.width: 1
        border.color: UIThemes.textFieldHintGrey

        CustomInputField {
            id: field
            objectName: root.objectName + "Input"
            x: 1
            y: 1
            width: parent.width - 2
            validator: root.digitsOnly ? digits : null
        }
    }

    RegularExpressionValidator {
        id: digits
        regularExpression: /[0-9]{0,5}/
    }
}
