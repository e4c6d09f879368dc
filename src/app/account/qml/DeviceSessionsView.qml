pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The devices signed in to the account: sign out one other device, or all
// of them; the store asks first. The page is covered while all others go.
Item {
    id: root
    objectName: "deviceSessionsView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property DeviceSessionsStore sessionsStore: root.scope ? root.scope.store("deviceSessionsStore") as DeviceSessionsStore : null

    readonly property var rows: root.sessionsStore !== null ? root.sessionsStore.sessionRows : []
    readonly property bool isLoading: root.sessionsStore !== null && root.sessionsStore.isLoading

    Component.onCompleted: {
        if (root.sessionsStore !== null)
            root.sessionsStore.requestLoad();
    }

    CustomInkWell {
        id: signOutAll
        objectName: "signOutAllButton"
        anchors.right: parent.right
        anchors.rightMargin: AppPlatformConfig.panelPaddingLeft
        y: 20
        width: Math.min(signOutAllText.implicitWidth, parent.width - 35) + 8
        height: signOutAllText.implicitHeight + 10
        isEnabled: root.sessionsStore !== null && root.sessionsStore.canDeleteOthers
        tapAction: function() { root.sessionsStore.requestConfirmDeleteOtherSessions(); }

        Text {
            id: signOutAllText
            objectName: "signOutAllText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 35)
            textFormat: Text.PlainText
            text: Texts.deleteOtherSessionsButton
            font: UIThemes.headline11Medium
            color: signOutAll.enabledState ? UIThemes.blueText : UIThemes.inactiveText
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    Item {
        id: content
        anchors.top: signOutAll.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: AppPlatformConfig.panelPaddingLeft
        anchors.rightMargin: AppPlatformConfig.panelPaddingRight

        Flickable {
            objectName: "sessionsShimmer"
            anchors.fill: parent
            visible: root.isLoading && root.rows.length === 0
            contentHeight: shimmer.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ShimmerWidgetList {
                id: shimmer
                width: parent.width - 10.5
                count: 7
                itemHeight: 52
                radius: 14
                spacing: 10
            }
        }

        ListView {
            id: list
            objectName: "sessionsList"
            anchors.fill: parent
            visible: root.rows.length > 0
            clip: true
            spacing: 10
            boundsBehavior: Flickable.StopAtBounds
            // Room after the last card.
            bottomMargin: 12
            ScrollBar.vertical: CustomScrollbarWidget {
                objectName: "sessionsScrollbar"
            }
            model: root.rows
            delegate: DeviceSessionCard {
                id: card
                required property var modelData
                objectName: "sessionCard:" + card.modelData.id
                width: list.width - 10.5
                session: card.modelData
                deleteAction: function() { root.sessionsStore.requestConfirmDelete(card.modelData.id); }
            }
        }

        EmptyStateWidget {
            objectName: "sessionsEmpty"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 64
            visible: !root.isLoading && root.rows.length === 0
            text: Texts.emptyListText
        }
    }

    Rectangle {
        objectName: "sessionsBarrier"
        anchors.fill: parent
        visible: root.sessionsStore !== null && root.sessionsStore.isDeletingOthers
        color: UIThemes.withOpacity("black", 0.54)

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            // A barrier, no control.
            Accessible.ignored: true
            acceptedButtons: Qt.AllButtons
            onWheel: function(wheel) { wheel.accepted = true; }
        }
        LoadingIndicator {
            anchors.centerIn: parent
        }
    }
}
