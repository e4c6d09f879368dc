pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The account's support tickets: the search, the rows with their priority
// bells, pull to refresh, and "Open ticket" over the list.
AppScaffold {
    id: root
    objectName: "ticketsView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property SupportStore store: root.scope ? root.scope.store("supportStore") as SupportStore : null
    property UserStore userStore: root.scope ? root.scope.store("userStore") as UserStore : null

    title: Texts.support
    // Opened from the menu the page is the only one: no arrow to nowhere.
    backAction: AppRoot.router && AppRoot.router.pages.length > 1 ? function() { root.store.back(); } : null

    SupportPresenter {
        id: presenter
        store: root.store
        language: Texts.localeName
        accountLoading: root.userStore !== null && root.userStore.isLoadingInitUser
    }

    Item {
        anchors.fill: parent

        TicketSearchField {
            id: search
            width: parent.width
            text: root.store ? root.store.searchTicketText : ""
            changeAction: function(text) {
                root.store.searchTicketText = text;
                root.store.requestSearch(text);
            }
        }

        Item {
            id: content
            anchors.top: search.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            width: parent.width

            Flickable {
                objectName: "ticketPlaceholders"
                anchors.fill: parent
                visible: presenter.ticketsLoading
                contentHeight: placeholders.implicitHeight
                clip: true
                ScrollBar.vertical: CustomScrollbarWidget {}
                ShimmerWidgetList {
                    id: placeholders
                    width: parent.width - 10
                    itemHeight: 47
                    radius: 14
                    spacing: 3
                }
            }

            ListView {
                id: list
                objectName: "ticketList"
                anchors.fill: parent
                visible: !presenter.ticketsLoading
                clip: true
                spacing: 3
                model: presenter.tickets
                ScrollBar.vertical: CustomScrollbarWidget {}
                // The last row can scroll clear of "Open ticket".
                bottomMargin: 100
                delegate: TicketRow {
                    required property int index
                    required property string name
                    required property color bellColor
                    required property string priorityLabel
                    objectName: "ticketRow:" + index
                    width: list.width - 10
                    ticketName: name
                    bell: bellColor
                    priorityName: priorityLabel
                    tapAction: function() { root.store.requestOpenDetailsTicket(index); }
                }
            }

            EmptyStateWidget {
                objectName: "ticketsEmpty"
                anchors.fill: parent
                anchors.bottomMargin: 48
                visible: !presenter.ticketsLoading && list.count === 0
                text: Texts.emptyListText
            }

            PullToRefreshView {
                objectName: "ticketsPull"
                width: parent.width
                height: parent.height
                flickable: list
                visible: !presenter.ticketsLoading
                refreshAction: function() { return root.store.requestRefreshTickets(); }
            }

            AppButton {
                objectName: "openTicket"
                visible: !presenter.ticketsLoading
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 25
                width: Math.min(300, parent.width)
                height: 55
                type: ButtonType.Blue
                text: Texts.openTicket
                pressAction: function() { root.store.requestOpenCreateTicket(); }
            }
        }
    }
}
