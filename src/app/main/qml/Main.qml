import QtQuick

Rectangle {
    id: root
    objectName: "rootView"
    color: "#0f1724"

    Text {
        objectName: "appTitle"
        anchors.centerIn: parent
        text: "OrlixVPN"
        color: "#ffffff"
        font.pixelSize: 28
        font.bold: true
    }
}
