pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The server list: the two tabs, the search field, the automatic row on the
// countries tab, and the servers by section; placeholders while the data
// load, the error with a retry when that load failed, and the empty state
// without any. Every value comes from the shell's ServerListState, and every
// tap goes to it.
Item {
    id: root
    objectName: "listServersScreen"

    // The main shell's stay, whose "serverListState" the screen shows.
    property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property ServerListState servers: root.scope ? root.scope.store("serverListState") as ServerListState : null

    // Room for the scrollbar at the right of every part.
    readonly property real inset: AppPlatformConfig.panelPaddingRight
    readonly property bool countriesTab: root.servers === null || root.servers.showsAutoRow

    Column {
        id: top
        width: root.width - root.inset

        Rectangle {
            objectName: "serverTabs"
            // Without the list's store there is nothing to switch between.
            visible: root.servers !== null
            width: parent.width
            height: 35 + 8
            radius: AppPlatformConfig.serversTabBarRadius
            color: UIThemes.buttonPrimaryBackgroundIcon

            Row {
                x: 4
                y: 4
                spacing: 4
                Repeater {
                    model: 2
                    delegate: CustomInkWell {
                        id: tab
                        required property int index
                        readonly property bool isCurrent: root.servers !== null && root.servers.currentTab === tab.index

                        objectName: "serverTab" + tab.index
                        width: (top.width - 12) / 2
                        height: 35
                        radius: AppPlatformConfig.serversTabRadius
                        tapAction: tab.isCurrent ? null : function() { root.servers.selectTab(tab.index); }
                        accessibleRole: Accessible.PageTab
                        selected: tab.isCurrent

                        Rectangle {
                            anchors.fill: parent
                            radius: AppPlatformConfig.serversTabRadius
                            color: tab.isCurrent ? "#FF3D83FF" : "transparent"
                        }
                        Row {
                            anchors.centerIn: parent
                            spacing: 7
                            AssetIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 16
                                height: 16
                                path: root.servers ? root.servers.tabIcon(tab.index) : ""
                                color: tab.isCurrent ? "white" : "#FFAFAFAF"
                            }
                            Text {
                                objectName: "serverTabTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: root.servers ? root.servers.tabTitle(tab.index, Texts.localeName) : ""
                                color: tab.isCurrent ? "white" : "#FFAFAFAF"
                                font: UIThemes.headline12Medium
                            }
                        }
                    }
                }
            }
        }

        Item { width: 1; height: 8 }

        ServerSearchField {
            width: parent.width
            text: root.servers ? root.servers.searchText : ""
            changeAction: function(text) { if (root.servers) root.servers.editSearch(text); }
        }

        Item { width: 1; height: 8; visible: root.countriesTab }

        MenuRowSvgWithIcon {
            objectName: "autoServerRow"
            visible: root.countriesTab
            width: parent.width
            iconPath: "assets/desktop_icons/global.svg"
            leftIconSize: 28
            backgroundCardColor: "#FF141624"
            borderCardColor: root.servers && root.servers.isAutoSelected ? "#FF3D83FF" : "transparent"
            title: Texts.autautomaticConnection
            // One line: a title too long for the row (French in the shell's
            // panel) takes the next smaller size instead of being cut.
            titleFont: autoTitleWidth.width <= width - 2 * 12 - 28 - 10 - 2 ? UIThemes.headline12Medium
                                                                              : UIThemes.headline11Medium

            TextMetrics {
                id: autoTitleWidth
                font: UIThemes.headline12Medium
                text: Texts.autautomaticConnection
            }
            isDisabledCard: root.servers !== null && root.servers.isAutoConnecting
            tapAction: function() { if (root.servers) root.servers.tapAutoRow(); }
        }

        Item { width: 1; height: 3; visible: root.countriesTab }
    }

    Item {
        id: area
        objectName: "serverListArea"
        y: top.height
        width: root.width
        height: root.height - top.height

        // The placeholders, the empty state and the error exist only while
        // they are shown: the list stands alone once it has loaded. Each is a
        // repeater of one, as this file's components are bound and a Loader
        // of this Qt refuses a bound component.
        Item {
            objectName: "serverListLoading"
            visible: root.servers === null || root.servers.area === ServerListState.Loading
            y: 12
            width: parent.width - root.inset
            Repeater {
                model: parent.visible ? 1 : 0
                ShimmerWidgetList {
                    width: parent.width
                    count: 10
                    itemHeight: 52
                    spacing: 3
                    radius: 14
                }
            }
        }

        Item {
            objectName: "serverListEmpty"
            anchors.fill: parent
            anchors.rightMargin: root.inset
            visible: root.servers !== null && root.servers.area === ServerListState.Empty
            Repeater {
                model: parent.visible ? 1 : 0
                EmptyStateWidget {
                    anchors.fill: parent
                    text: Texts.empty
                }
            }
        }

        Item {
            objectName: "serverListError"
            anchors.fill: parent
            anchors.rightMargin: root.inset
            visible: root.servers !== null && root.servers.area === ServerListState.Failed
            Repeater {
                model: parent.visible ? 1 : 0
                ErrorScreen {
                    anchors.fill: parent
                    centred: true
                    showError: true
                    message: root.servers ? root.servers.failureText(Texts.localeName) : Texts.errorNoInternetMessage
                    retryAction: function() { if (root.servers) root.servers.retryLoad(); }
                }
            }
        }

        ListView {
            id: list
            objectName: "serverList"
            anchors.fill: parent
            visible: root.servers !== null && root.servers.area === ServerListState.List
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.servers ? root.servers.lines : null
            // A search brings back thousands of lines at a keystroke: lines
            // scrolled or filtered away are kept for the next ones instead of
            // being made anew (every one is drawn from its line's roles).
            reuseItems: true
            // Room after the last section.
            bottomMargin: 8
            ScrollBar.vertical: CustomScrollbarWidget {
                objectName: "serverListScrollbar"
                bottomPadding: 8
            }

            delegate: Item {
                id: line
                required property int index
                required property bool isTitle
                required property int section
                required property var serverId
                required property string flagCode
                required property string countryName
                required property bool isVip
                required property bool isFavourite
                required property string speedIcon
                required property bool speedEmpty
                required property bool isSelected
                required property bool isLastInSection
                required property int speedLevel

                // A line kept for reuse stays in the list's item tree: it is
                // hidden until it stands for a line again.
                ListView.onPooled: line.visible = false
                ListView.onReused: line.visible = true

                width: list.width - root.inset
                height: line.isTitle ? sectionTitle.implicitHeight + 20 : 52 + (line.isLastInSection ? 12 : 3)

                Text {
                    id: sectionTitle
                    objectName: "serverSectionTitle"
                    visible: line.isTitle
                    y: 10
                    width: parent.width
                    textFormat: Text.PlainText
                    text: line.isTitle && root.servers ? root.servers.sectionTitle(line.section, Texts.localeName) : ""
                    color: "white"
                    font: UIThemes.headline16Medium
                    elide: Text.ElideRight
                }

                VpnServerItemWidget {
                    objectName: "serverRow:" + line.serverId
                    visible: !line.isTitle
                    width: parent.width
                    height: 52
                    flagCode: line.flagCode
                    countryName: line.countryName
                    isVip: line.isVip
                    isFavourite: line.isFavourite
                    speedIcon: line.speedIcon
                    speedEmpty: line.speedEmpty
                    isSelected: line.isSelected
                    disabled: root.servers !== null && root.servers.isAutoConnecting
                    tapAction: function() { root.servers.tapServer(line.serverId); }
                    heartAction: function() { root.servers.tapHeart(line.serverId); }
                    accessibleName: root.servers ? root.servers.rowName(line.countryName, line.isVip, line.speedLevel,
                                                                        Texts.localeName) : line.countryName
                    heartName: root.servers ? root.servers.heartName(accessibleName, Texts.localeName) : ""
                }
            }
        }
    }
}
