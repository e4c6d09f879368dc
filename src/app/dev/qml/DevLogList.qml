pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// A log screen's lines, oldest first, moving to the newest whenever one comes;
// the empty text while there are none.
Item {
    id: root

    property LogLinesPresenter presenter: null
    property string emptyText

    Text {
        objectName: "logsEmpty"
        anchors.centerIn: parent
        width: parent.width
        visible: root.presenter !== null && root.presenter.count === 0
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: root.emptyText
        font: UIThemes.body14Medium
        color: UIThemes.inactiveText
        wrapMode: Text.WordWrap
    }

    ListView {
        id: list
        objectName: "logLines"
        anchors.fill: parent
        visible: root.presenter !== null && root.presenter.count > 0
        clip: true
        spacing: 4
        boundsBehavior: Flickable.StopAtBounds
        model: root.presenter ? root.presenter.lines : null
        ScrollBar.vertical: CustomScrollbarWidget {}

        NumberAnimation {
            id: follow
            objectName: "logFollow"
            target: list
            property: "contentY"
            duration: 200
            easing.type: Easing.OutCubic
        }

        function followEnd() {
            // The new rows first, so that the end is where they end.
            list.forceLayout();
            const end = Math.max(list.originY, list.originY + list.contentHeight - list.height);
            follow.stop();
            follow.to = end;
            follow.start();
        }

        delegate: Row {
            id: line
            required property string text
            required property color color
            required property string icon
            objectName: "logLine"
            width: list.width - 10
            spacing: 6
            AssetIcon {
                visible: line.icon.length > 0
                y: 1
                width: 14
                height: 14
                path: line.icon
                color: line.color
            }
            TextEdit {
                objectName: "logLineText"
                width: line.width - (line.icon.length > 0 ? 20 : 0)
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                text: line.text
                color: line.color
                font.family: "monospace"
                font.pixelSize: 12
                wrapMode: TextEdit.WrapAnywhere
            }
        }
    }

    // A new line moves the list to it, once its row is laid out.
    Timer {
        id: followLater
        interval: 0
        onTriggered: list.followEnd()
    }
    Connections {
        target: root.presenter
        function onLinesChanged() { followLater.restart(); }
    }
    Component.onCompleted: followLater.restart()
}
