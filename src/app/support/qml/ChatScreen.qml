pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// A ticket's chat: messages from the bottom, newest last, and the input (or,
// for a closed ticket, a line saying so).
AppScaffold {
    id: root
    objectName: "chatScreen"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property SupportStore store: root.scope ? root.scope.store("supportStore") as SupportStore : null
    property bool canScroll: false
    property bool openedOnNewest: false

    title: presenter.chatTitle
    maxTitleLines: 2
    backAction: function() { root.store.back(); }

    SupportPresenter {
        id: presenter
        store: root.store
        language: Texts.localeName
    }

    // The place of the newest message (the list's start, at the bottom),
    // `offset` above it, as the list is laid out now.
    function newestPosition(offset) {
        messages.forceLayout();
        const from = messages.contentY;
        messages.positionViewAtBeginning();
        const to = messages.contentY - offset;
        messages.contentY = from;
        return to;
    }

    // A sent message's row comes in just before the request: the move waits
    // until the list has it, then goes to where the list ends up with it.
    function scrollToNewest(offset, durationMs) {
        scrollAnimation.stop();
        scrollAnimation.duration = durationMs;
        scrollAnimation.to = root.newestPosition(offset);
        scrollAnimation.restart();
    }

    // The new row exists only after the model's change is handled.
    Timer {
        id: scrollLater
        property real offset: 0
        property int durationMs: 0
        interval: 0
        onTriggered: root.scrollToNewest(offset, durationMs)
    }

    Connections {
        target: root.store
        ignoreUnknownSignals: true
        function onChatScrollRequested(offset, durationMs) {
            scrollLater.offset = offset;
            scrollLater.durationMs = durationMs;
            scrollLater.restart();
        }
    }

    Item {
        anchors.fill: parent

        ListView {
            id: placeholders
            objectName: "chatPlaceholders"
            anchors.fill: messages
            visible: root.store !== null && root.store.isLoadingMessagesTicket
            interactive: false
            verticalLayoutDirection: ListView.BottomToTop
            model: 5
            delegate: Item {
                id: placeholder
                required property int index
                width: placeholders.width
                height: 40 + 12
                ShimmerWidget {
                    x: placeholder.index % 2 === 0 ? 0 : parent.width - width
                    width: Math.min(320, parent.width * 0.7)
                    height: 40
                    radius: 10
                }
            }
        }

        ListView {
            id: messages
            objectName: "chatMessages"
            anchors.top: parent.top
            anchors.bottom: input.top
            anchors.bottomMargin: 10
            width: parent.width
            visible: !placeholders.visible
            clip: true
            verticalLayoutDirection: ListView.BottomToTop
            boundsBehavior: Flickable.StopAtBounds
            model: presenter.messages
            ScrollBar.vertical: CustomScrollbarWidget {}
            onContentHeightChanged: root.canScroll = contentHeight > height
            onHeightChanged: root.canScroll = contentHeight > height
            // The chat opens on its newest message: when the messages come
            // in, and when the list shows after the placeholders.
            function openOnNewest() {
                if (root.openedOnNewest || !visible || count === 0)
                    return;
                root.openedOnNewest = true;
                positionViewAtBeginning();
            }
            onCountChanged: openOnNewest()
            onVisibleChanged: openOnNewest()
            NumberAnimation {
                id: scrollAnimation
                target: messages
                property: "contentY"
                easing.type: Easing.InCubic
            }
            delegate: ChatMessage {
                required property string text
                required property bool isSupport
                required property string time
                width: messages.width - 10
                messageText: text
                fromSupport: isSupport
                timeText: time
            }
        }

        Rectangle {
            id: input
            objectName: "chatInputBar"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 17
            width: parent.width - (root.canScroll ? 10 : 0)
            height: Math.max(40, closedText.visible ? closedText.implicitHeight + 16 : 40)
            radius: 10
            color: UIThemes.buttonPrimaryBackgroundIcon

            Text {
                id: closedText
                objectName: "ticketClosed"
                visible: presenter.isTicketClosed
                anchors.centerIn: parent
                width: parent.width - 30
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: Texts.ticketWasClosed
                font: UIThemes.caption12Medium
                color: UIThemes.textFieldHintGrey
                wrapMode: Text.WordWrap
            }

            CustomTextField {
                keyText: "chatMessage"
                visible: !presenter.isTicketClosed
                anchors.left: parent.left
                anchors.right: send.left
                anchors.rightMargin: 10
                height: 40
                hintText: Texts.localeName, Texts.message + "..."
                textFont: UIThemes.headline11Medium
                textColor: "white"
                text: root.store ? root.store.ticketText : ""
                changeAction: function(text) { root.store.ticketText = text; }
                accessibleName: Texts.message
                // Enter sends, as the arrow does; the field keeps the focus
                // for the next message.
                editingCompleteAction: function() { sendTap.activate(); }
                keepsFocusOnComplete: true
            }

            Item {
                id: send
                visible: !presenter.isTicketClosed
                anchors.right: parent.right
                anchors.rightMargin: 23
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                LoadingIndicator {
                    objectName: "chatSending"
                    anchors.fill: parent
                    visible: root.store !== null && root.store.isSendingMessage
                    color: UIThemes.textFieldHintGrey
                }
                CustomInkWell {
                    id: sendTap
                    objectName: "chatSend"
                    accessibleName: Texts.send
                    anchors.fill: parent
                    visible: !(root.store !== null && root.store.isSendingMessage)
                    tapAction: function() { root.store.requestSendMessage(); }
                    AssetIcon {
                        anchors.fill: parent
                        path: "assets/desktop_icons/chat_send.svg"
                    }
                }
            }
        }
    }
}
