import QtQuick
import Orlix.App

// The window's gradient background with the body over it and an optional
// bottom bar. A tap beside the fields takes their focus away.
Item {
    id: root

    property Component bottomBar: null
    default property alias body: bodyHolder.data

    GradientBox {
        objectName: "mainBackground"
        anchors.fill: parent
        gradient: UIThemes.mainBackgroundLinearGradient
    }

    MouseArea {
        anchors.fill: parent
        // Only takes the focus off a field; no control.
        Accessible.ignored: true
        onPressed: function(mouse) {
            root.forceActiveFocus();
            mouse.accepted = false;
        }
    }

    Item {
        id: bodyHolder
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomLoader.top
    }

    Loader {
        id: bottomLoader
        anchors.bottom: parent.bottom
        width: parent.width
        sourceComponent: root.bottomBar
        height: implicitHeight
    }
}
