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
    property MainStore mainStore: null
    property UserStore userStore: null
    property MainFlowState flowState: null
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
                    x: AppPlatformConfig.panelPaddingLeft
                    y: AppPlatformConfig.panelPaddingTop
                    width: parent.width - AppPlatformConfig.panelPaddingLeft - AppPlatformConfig.panelPaddingRight
                    height: parent.height - AppPlatformConfig.panelPaddingTop
                            - (root.openBlock === SidebarItems.Home ? 0 : AppPlatformConfig.panelPaddingBottom)
                    clip: true

                    ListServersScreen {
                        objectName: "homeServerList"
                        anchors.fill: parent
                        visible: root.openBlock === SidebarItems.Home
                    }
                    // The menus of the other blocks are made when their block
                    // first opens, then kept: home shows without them. They
                    // read `root`, which qmllint cannot see from a component's
                    // scope in this Qt.
                    // qmllint disable unqualified
                    Loader {
                        readonly property bool open: root.openBlock === SidebarItems.Settings
                        anchors.fill: parent
                        visible: open
                        active: false
                        onOpenChanged: if (open) active = true
                        Component.onCompleted: if (open) active = true
                        sourceComponent: SettingsMenuView {
                            objectName: "settingsMenu"
                            rows: root.mainStore ? MainFlowRules.menuRows(root.mainStore.visibleSettingsMenu) : []
                            selected: root.mainStore ? root.mainStore.settingsOpenMenu : -1
                            isLoading: root.menusLoading
                            tapAction: function(item) { root.mainStore.setSettingsNavigationMenu(item); }
                        }
                    }
                    Loader {
                        readonly property bool open: root.openBlock === SidebarItems.PersonalSettings
                        anchors.fill: parent
                        visible: open
                        active: false
                        onOpenChanged: if (open) active = true
                        Component.onCompleted: if (open) active = true
                        sourceComponent: SettingsMenuView {
                            objectName: "personalMenu"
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
                    // qmllint enable unqualified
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

                // The servers block's page is the server list: it sits in the
                // panel as the list of the other blocks does in theirs.
                Item {
                    id: bodyHolder
                    readonly property bool padded: root.openBlock === SidebarItems.Servers
                    objectName: "bodyHolder"
                    anchors.fill: parent
                    anchors.leftMargin: bodyHolder.padded ? AppPlatformConfig.panelPaddingLeft : 0
                    anchors.topMargin: bodyHolder.padded ? AppPlatformConfig.panelPaddingTop : 0
                    anchors.rightMargin: bodyHolder.padded ? AppPlatformConfig.panelPaddingRight : 0
                    anchors.bottomMargin: bodyHolder.padded ? AppPlatformConfig.panelPaddingBottom : 0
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

    SigningOutOverlay {
        anchors.fill: parent
        visible: root.userStore !== null && root.userStore.isSigningOut
    }
}
