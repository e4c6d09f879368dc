pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The account's past connections by day, newest first. The store loads,
// pages and picks the header's day; this page draws its state and reports
// where its day groups lie.
Item {
    id: root
    objectName: "connectionHistoryView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property ConnectionHistoryStore store: root.scope ? root.scope.store("connectionHistoryStore") as ConnectionHistoryStore : null
    property bool loadAsked: false

    ConnectionHistoryPresenter {
        id: historyPresenter
        store: root.store
        language: Texts.localeName
    }

    // Fresh data after the first frame, while the page is still up.
    Connections {
        target: root.Window.window
        enabled: !root.loadAsked
        function onFrameSwapped() {
            root.loadAsked = true;
            if (root.store)
                root.store.requestLoad();
        }
    }

    function groupBoxes() {
        const boxes = [];
        const children = list.contentItem.children;
        for (let i = 0; i < children.length; ++i) {
            const child = children[i];
            if (child.objectName !== "historyGroup" || !child.visible)
                continue;
            const top = child.mapToItem(null, 0, 0).y;
            boxes.push({"index": child.groupIndex, "top": top, "height": child.height});
        }
        return boxes;
    }

    function listTop() {
        return list.height > 0 ? list.mapToItem(null, 0, 0).y : NaN;
    }

    function reportScroll() {
        if (!root.store || historyPresenter.contentState !== ConnectionHistoryPresenter.List)
            return;
        const extentAfter = Math.max(0, list.contentHeight + list.originY - list.contentY - list.height);
        root.store.onScrolled(list.contentY, extentAfter, root.listTop(), root.groupBoxes());
    }

    Connections {
        target: root.store
        ignoreUnknownSignals: true
        function onVisibleDateUpdateRequested() {
            visibleDateUpdate.restart();
        }
    }

    // After the frame that laid the groups out.
    Timer {
        id: visibleDateUpdate
        interval: 0
        onTriggered: {
            if (root.store)
                root.store.updateVisibleDateFromLayout(root.listTop(), root.groupBoxes());
        }
    }

    Item {
        id: header
        objectName: "historyHeader"
        x: 17.5
        y: 25
        width: parent.width - 35
        height: 36

        Text {
            objectName: "historyHeaderTitle"
            anchors.left: parent.left
            anchors.right: calendar.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: historyPresenter.headerTitle
            font: UIThemes.body13Bold
            color: UIThemes.greyTextColor
            lineHeight: 16
            lineHeightMode: Text.FixedHeight
            wrapMode: Text.WordWrap
        }

        IconButtonWidget {
            id: calendar
            objectName: "historyCalendarButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            boxSize: 36
            radius: 8
            backgroundColor: UIThemes.buttonPrimaryBackgroundIcon
            iconPath: "assets/icons/calendar.svg"
            iconSize: 18
            iconColor: "white"
            tapAction: function() { root.store.selectPeriod(); }
            accessibleName: Texts.selectPeriod
        }
    }

    Item {
        id: content
        x: 17.5
        anchors.top: header.bottom
        anchors.topMargin: 21
        anchors.bottom: parent.bottom
        width: parent.width - 27.75

        Flickable {
            objectName: "historyPlaceholders"
            anchors.fill: parent
            visible: historyPresenter.contentState === ConnectionHistoryPresenter.Placeholders
            contentHeight: placeholders.implicitHeight
            clip: true
            ShimmerWidgetList {
                id: placeholders
                width: parent.width - 10.25
                count: 4
                itemHeight: 117
                radius: 14
                spacing: 3
            }
        }

        ErrorScreen {
            objectName: "historyError"
            anchors.fill: parent
            visible: historyPresenter.contentState === ConnectionHistoryPresenter.Error
            showError: true
            retryAction: function() { root.store.requestLoad(); }
        }

        EmptyStateWidget {
            objectName: "historyEmpty"
            anchors.fill: parent
            visible: historyPresenter.contentState === ConnectionHistoryPresenter.Empty
            text: Texts.emptyListText
        }

        ListView {
            id: list
            objectName: "historyList"
            anchors.fill: parent
            visible: historyPresenter.contentState === ConnectionHistoryPresenter.List
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: historyPresenter.groups
            onContentYChanged: root.reportScroll()
            onCountChanged: if (root.store) root.store.scheduleVisibleDateUpdate()
            ScrollBar.vertical: CustomScrollbarWidget {}

            delegate: HistoryDayGroup {
                required property int index
                required property string dayKey
                required property string title
                required property var cards
                objectName: "historyGroup"
                width: list.width - 10.25
                groupIndex: index
                dayTitle: title
                entries: cards
                isVisibleDay: dayKey === historyPresenter.visibleDayKey
            }

            // The last day ends 12 px above the bottom, or above the row of the
            // next page's spinner while it loads.
            bottomMargin: root.store && root.store.isLoadingMore ? 12 + 24 + 12 : 12
        }

        LoadingIndicator {
            objectName: "historyLoadingMore"
            visible: list.visible && root.store !== null && root.store.isLoadingMore
            anchors.horizontalCenter: list.horizontalCenter
            anchors.bottom: list.bottom
            anchors.bottomMargin: 12
            width: 24
            height: 24
        }
    }
}
