import QtQuick
import Orlix.App

// The logo with the product's name over the sign-in pages and the documents.
// It is one tap target without the click cursor: a quick series of taps opens
// the developer access. The series belongs to this view and ends with it.
Item {
    id: root
    objectName: "logoWithName"

    implicitWidth: 275
    implicitHeight: 69

    DeveloperAccess {
        id: access
    }

    Row {
        anchors.centerIn: parent
        spacing: 12

        AssetImage {
            objectName: "logoMark"
            width: 69 * 154 / 150
            height: 69
            fillMode: Image.PreserveAspectFit
            path: "assets/desktop_images/logo_element.png"
        }

        Text {
            objectName: "logoName"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: "OrlixVPN"
            font: UIThemes.title24Bold
            color: "white"
        }
    }

    MouseArea {
        objectName: "logoTapArea"
        anchors.fill: parent
        cursorShape: Qt.ArrowCursor
        // A hidden developer gesture, no control users need.
        Accessible.ignored: true
        onClicked: access.tap()
    }

    DeveloperAccessDialog {
        access: access
    }
}
