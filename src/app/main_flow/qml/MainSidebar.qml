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
            // qmllint disable unqualified
            delegate: SidebarItem {
                id: entry
                required property var modelData
                item: entry.modelData
                selected: entry.modelData === root.openBlock
                tapAction: function() { root.tapAction(entry.modelData, root.items.indexOf(entry.modelData)); }
            }
            // qmllint enable unqualified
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
            // qmllint disable unqualified
            delegate: SidebarItem {
                id: footEntry
                required property var modelData
                item: footEntry.modelData
                selected: footEntry.modelData === root.openBlock
                tapAction: function() {
                    root.tapAction(footEntry.modelData, root.items.indexOf(footEntry.modelData));
                }
            }
            // qmllint enable unqualified
        }
    }
}
