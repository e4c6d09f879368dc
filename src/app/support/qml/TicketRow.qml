import QtQuick
import Orlix.App

// One ticket: its name on one line, cut with an ellipsis when it is longer,
// and a bell in its priority's colour. A screen reader, which cannot see the
// colour, hears the priority with the name.
CustomInkWell {
    id: root

    property string ticketName
    property color bell: "transparent"
    // "Priority" and its value; empty for the grey bell of no priority.
    property string priorityName

    accessibleName: root.priorityName.length > 0 ? root.ticketName + ", " + root.priorityName : root.ticketName

    kind: CustomInkWellType.InkWell
    radius: 14
    implicitHeight: Math.max(47, name.implicitHeight + 24)
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: UIThemes.buttonPrimaryBackgroundIcon
    }
    Text {
        id: name
        objectName: "ticketName"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 30 - 18 - 10
        textFormat: Text.PlainText
        text: root.ticketName
        font: UIThemes.caption12Semibold
        color: "white"
        maximumLineCount: 1
        elide: Text.ElideRight
        readonly property bool ellipsisAllowed: true
    }
    AssetIcon {
        objectName: "ticketBell"
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        path: "assets/desktop_icons/bell.svg"
        color: root.bell
        Accessible.role: Accessible.Graphic
        Accessible.name: root.priorityName
        Accessible.ignored: root.priorityName.length === 0
    }
}
