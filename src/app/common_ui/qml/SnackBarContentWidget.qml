import QtQuick
import Orlix.App

// The framed message of a snack bar: green for success, red for an error.
// A screen reader finds it as an alert named by its message while it shows,
// and speaks it when it comes.
Item {
    id: root

    property string text
    property int type: SnackBarType.Error

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.visible ? root.text : ""

    implicitHeight: box.height + 26
    implicitWidth: 300

    Rectangle {
        id: box
        objectName: "snackBarBox"
        width: parent.width
        height: label.implicitHeight + 2 * 21.5
        radius: 12
        color: UIThemes.buttonPrimaryBackgroundIcon
        border.width: 2
        border.color: root.type === SnackBarType.Success ? UIThemes.greenLightColor : UIThemes.redAccentColor

        Text {
            id: label
            objectName: "snackBarText"
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.topMargin: 21.5
            anchors.bottomMargin: 21.5
            // Messages may carry the engine's own words: never markup.
            textFormat: Text.PlainText
            text: root.text
            font: UIThemes.headline11Regular
            color: UIThemes.colorWhite()
            wrapMode: Text.WordWrap
        }
    }
}
