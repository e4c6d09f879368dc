import QtQuick
import Orlix.App

// The desktop main shell around one routed page: the sidebar, the secondary
// panel chosen by the open block, the body panel holding the page, and the
// inline dialog over both panels (not over the sidebar). Every rule lives in
// the stores and MainFlowRules; this only draws them.
Item {
    id: root
    objectName: "mainFlow"

    // The process's MainStore, and this stay's stores of the shell.
    property var mainStore: null
    property var userStore: null
    property var flowState: null
    property bool isNotBackground: false
    // The routed page.
    default property alias body: bodyHolder.data

    readonly property size panel: MainFlowRules.panelSize(width, height)
    readonly property int openBlock: root.mainStore ? root.mainStore.navigationOpenBlock : SidebarItems.Home
    readonly property bool menusLoading: root.flowState ? root.flowState.menusLoading : false

    // The shell stands on the window's gradient: the home screen has no panel
    // of its own and draws its white texts straight on it.
    GradientBox {
        objectName: "mainBackground"
        anchors.fill: parent
        gradient: UIThemes.mainBackgroundLinearGradient
    }

    MainSidebar {
        id: sidebar
        width: MainFlowRules.sidebarWidth
        height: root.height
        items: root.mainStore ? root.mainStore.sidebarItems : []
        openBlock: root.openBlock
        tapAction: function(item, index) { root.mainStore.setNavigationBlock(item, index); }
    }

    Item {
        id: rest
        objectName: "mainFlowPanels"
        x: sidebar.width
        width: root.width - sidebar.width
        height: root.height

        Row {
            x: MainFlowRules.outerPadding
            y: MainFlowRules.outerPadding
            spacing: MainFlowRules.panelGap

            Rectangle {
                id: secondary
                objectName: "secondaryPanel"
                width: root.panel.width
                height: root.panel.height
                radius: 14
                color: UIThemes.darkBlue

                Item {
                    objectName: "secondaryContent"
                    x: 17.5
                    y: 25
                    width: parent.width - 17.5 - 10.25
                    height: parent.height - 25 - (root.openBlock === SidebarItems.Home ? 0 : 25)
                    clip: true

                    ListServersScreen {
                        objectName: "homeServerList"
                        anchors.fill: parent
                        visible: root.openBlock === SidebarItems.Home
                    }
                    SettingsMenuView {
                        objectName: "settingsMenu"
                        anchors.fill: parent
                        visible: root.openBlock === SidebarItems.Settings
                        rows: root.mainStore ? MainFlowRules.menuRows(root.mainStore.visibleSettingsMenu) : []
                        selected: root.mainStore ? root.mainStore.settingsOpenMenu : -1
                        isLoading: root.menusLoading
                        tapAction: function(item) { root.mainStore.setSettingsNavigationMenu(item); }
                    }
                    SettingsMenuView {
                        objectName: "personalMenu"
                        anchors.fill: parent
                        visible: root.openBlock === SidebarItems.PersonalSettings
                        rows: root.mainStore ? MainFlowRules.menuRows(root.mainStore.personalSettingsMenu) : []
                        selected: root.mainStore ? root.mainStore.personalSettingsOpenMenu : -1
                        isLoading: root.menusLoading
                        tapAction: function(item) {
                            if (item === SettingsMenuItems.Exit)
                                root.mainStore.toggleLogoutDialog();
                            else
                                root.mainStore.setPersonalSettingsNavigationMenu(item);
                        }
                    }
                }
            }

            Rectangle {
                id: bodyPanel
                objectName: "bodyPanel"
                width: root.panel.width
                height: root.panel.height
                radius: root.isNotBackground ? 0 : 14
                color: root.isNotBackground ? "transparent" : UIThemes.darkBlue
                clip: true

                Item {
                    id: bodyHolder
                    anchors.fill: parent
                }
            }
        }

        MainFlowDialogs {
            objectName: "inlineDialogs"
            anchors.fill: parent
            mainStore: root.mainStore
            userStore: root.userStore
        }
    }
}
