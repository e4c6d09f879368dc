import QtQuick
import Orlix.App

// The frame of a screen inside the shell: 25 px, the app bar, 10 px, then the
// body with its side padding. The bar's back button starts where the body
// does. A tap beside the fields takes their focus away.
Item {
    id: root

    property string title
    property int maxTitleLines: 1
    property var backAction: null
    property Component trailing: null
    property real bodyPaddingLeft: AppPlatformConfig.isDesktop ? 17.5 : 10
    property real bodyPaddingRight: AppPlatformConfig.isDesktop ? 17.5 : 10
    default property alias body: bodyHolder.data

    MouseArea {
        anchors.fill: parent
        // Only takes the focus off a field; no control.
        Accessible.ignored: true
        onPressed: function(mouse) {
            root.forceActiveFocus();
            mouse.accepted = false;
        }
    }

    AppBarWidget {
        id: bar
        objectName: "appScaffoldBar"
        y: AppPlatformConfig.isDesktop ? 25 : 0
        x: root.bodyPaddingLeft
        width: parent.width - root.bodyPaddingLeft - root.bodyPaddingRight
        title: root.title
        maxTitleLines: root.maxTitleLines
        backAction: root.backAction
        trailing: root.trailing
    }

    Item {
        id: bodyHolder
        objectName: "appScaffoldBody"
        anchors.top: bar.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.bodyPaddingLeft
        anchors.rightMargin: root.bodyPaddingRight
    }
}
