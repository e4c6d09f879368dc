import QtQuick
import Orlix.App

// A square icon button on a rounded surface; the surface colour animates.
CustomInkWell {
    id: root

    property string iconPath
    property var iconColor: undefined
    property color backgroundColor: "transparent"
    property real boxSize: 36
    property real iconSize: 18

    implicitWidth: boxSize
    implicitHeight: boxSize
    kind: CustomInkWellType.InkWell

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.backgroundColor
        Behavior on color {
            ColorAnimation { duration: KitRules.iconButtonColorDuration }
        }
    }

    AssetIcon {
        anchors.centerIn: parent
        width: root.iconSize
        height: root.iconSize
        path: root.iconPath
        color: root.iconColor
    }
}
