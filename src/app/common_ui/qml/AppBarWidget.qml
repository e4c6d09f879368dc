import QtQuick
import Orlix.App

// The 36 px bar of a screen: back button, title, optional trailing view.
// Without a back action there is no back button (nothing to go back to), and
// the title starts at the bar's edge.
Item {
    id: root

    property string title
    property int maxTitleLines: 1
    property var backAction: null
    property Component trailing: null

    implicitHeight: KitRules.appBarHeight
    implicitWidth: 300

    IconButtonWidget {
        id: back
        objectName: "appBarBack"
        boxSize: 36
        radius: 8
        backgroundColor: UIThemes.buttonPrimaryBackgroundIcon
        iconPath: "assets/desktop_icons/arrow_left.svg"
        iconSize: 10
        iconColor: "white"
        visible: root.backAction !== null
        tapAction: root.backAction
        accessibleName: Texts.back
    }

    // Its lines end with an ellipsis when the title is longer; a word longer
    // than a line is broken.
    Text {
        objectName: "appBarTitle"
        readonly property bool ellipsisAllowed: true
        anchors.left: back.visible ? back.right : parent.left
        anchors.leftMargin: back.visible ? 25 : 0
        anchors.right: trailingLoader.left
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: root.title
        font: UIThemes.body14Bold
        color: "white"
        elide: Text.ElideRight
        maximumLineCount: root.maxTitleLines
        wrapMode: Text.Wrap
    }

    Loader {
        id: trailingLoader
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: root.trailing
        width: implicitWidth
    }
}
