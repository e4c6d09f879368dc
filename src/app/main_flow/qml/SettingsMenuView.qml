import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// A shell menu: one card per row, the selected row highlighted, or as many
// placeholders as rows while the menus load. A tap hands the row's item on.
Item {
    id: root

    // {"item": value, "extraText": text} as MainFlowRules.menuRows gives them.
    property var rows: []
    property int selected: -1
    property bool isLoading: false
    property var tapAction: null

    // The gutter at the right that the scrollbar runs in, beside the rows.
    readonly property real inset: AppPlatformConfig.panelPaddingRight

    readonly property var unselectedGradient: ({ colors: ["#3D83FF", "#236DDF"],
                                                 begin: Qt.point(1, 0), end: Qt.point(0, 1) })

    ShimmerWidgetList {
        objectName: "menuShimmer"
        visible: root.isLoading
        width: parent.width - root.inset
        count: root.rows.length
        itemHeight: 52
        spacing: 3
        radius: 14
    }

    ListView {
        id: list
        objectName: "menuRows"
        visible: !root.isLoading
        width: parent.width
        height: parent.height
        clip: true
        spacing: 3
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: CustomScrollbarWidget {
            objectName: "menuScrollbar"
        }
        model: root.rows
        // The delegate reads this file's root, which qmllint cannot see from
        // a component's scope in this Qt.
        // qmllint disable unqualified
        delegate: MenuRowSvgWithTextAndIcon {
            id: row
            required property var modelData
            readonly property bool isSelected: row.modelData.item === root.selected
            objectName: "menuRow:" + row.modelData.item
            width: list.width - root.inset
            paddingLeft: 14
            paddingRight: 14
            paddingTop: 12
            paddingBottom: 12
            iconPath: KitRules.settingsMenuIcon(row.modelData.item)
            iconGradient: row.isSelected ? UIThemes.buttonGradientSecondary : root.unselectedGradient
            title: KitRules.settingsMenuName(row.modelData.item, Texts.localeName)
            titleFont: row.isSelected ? UIThemes.body14Bold : UIThemes.headline14Medium
            extraText: row.modelData.extraText
            extraTextFont: row.isSelected ? UIThemes.body14Bold : UIThemes.body12Medium
            trailingIconPath: row.modelData.item === SettingsMenuItems.MoreActions ? "assets/icons/share.svg"
                                : row.isSelected ? AppPlatformConfig.settingsMenuSelectedArrow
                                           : "assets/desktop_icons/tight_arrow_right.svg"
            tapAction: function() { root.tapAction(row.modelData.item); }
        }
        // qmllint enable unqualified
    }
}
