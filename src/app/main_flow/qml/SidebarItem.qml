import QtQuick
import Orlix.App

// One sidebar entry: the icon over its one-line label in a 64 × 50 box. The
// selected entry's label is yellow and its icon (but home's) is painted with
// the secondary button gradient.
CustomInkWell {
    id: root

    property int item: SidebarItems.Home

    objectName: "sidebarItem:" + root.item
    width: 64
    height: 50
    kind: CustomInkWellType.GestureDetector
    accessibleRole: Accessible.PageTab

    Column {
        anchors.centerIn: parent
        spacing: 5

        Image {
            objectName: "sidebarIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            sourceSize.width: 24
            sourceSize.height: 24
            fillMode: Image.PreserveAspectFit
            readonly property string path: KitRules.sidebarIcon(root.item)
            source: root.selected && root.item !== SidebarItems.Home
                    ? KitRules.gradientIcon(path, UIThemes.buttonGradientSecondary)
                    : KitRules.asset(path)
        }
        Text {
            objectName: "sidebarLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: KitRules.sidebarName(root.item, Texts.localeName)
            font: UIThemes.navigationBarItemText
            color: root.selected ? UIThemes.navigationBarSelectedItemColor : "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.NoWrap
        }
    }
}
