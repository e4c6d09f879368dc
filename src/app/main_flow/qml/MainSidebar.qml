import QtQuick
import Orlix.App

// The desktop sidebar: the main group at the top, the foot group at the
// bottom, the open block's item highlighted.
Rectangle {
    id: root
    objectName: "sidebar"

    property var items: []
    property int openBlock: SidebarItems.Home
    // Called with the item and its position in `items`.
    property var tapAction: null

    color: UIThemes.darkBlue

    Rectangle {
        objectName: "sidebarEdge"
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: UIThemes.extraDarkBlue
    }

    Column {
        objectName: "sidebarMainGroup"
        y: 58
        width: parent.width
        spacing: 30
        Repeater {
            model: MainFlowRules.sidebarGroup(root.items, true)
            delegate: SidebarItem {
                required property var modelData
                item: modelData
                selected: modelData === root.openBlock
                tapAction: function() { root.tapAction(modelData, root.items.indexOf(modelData)); }
            }
        }
    }

    Column {
        objectName: "sidebarFootGroup"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        width: parent.width
        spacing: 30
        Repeater {
            model: MainFlowRules.sidebarGroup(root.items, false)
            delegate: SidebarItem {
                required property var modelData
                item: modelData
                selected: modelData === root.openBlock
                tapAction: function() { root.tapAction(modelData, root.items.indexOf(modelData)); }
            }
        }
    }
}
