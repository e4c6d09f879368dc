import QtQuick
import Orlix.App

// The page of a required update. It cannot be left: it takes the back key
// and offers no way back.
MainScaffold {
    id: root

    // The application's own store opening unless a caller gives another.
    property var updateAction: function() { AppRoot.launchStore(); }
    readonly property bool canGoBack: false

    focus: true
    Keys.onEscapePressed: function(event) { event.accepted = true; }
    Keys.onBackPressed: function(event) { event.accepted = true; }

    Item {
        anchors.fill: parent
        anchors.margins: 20

        // The free space above the button: half above the texts, half below.
        Column {
            id: textBlock
            y: Math.max(0, (updateButton.y - height) / 2)
            width: parent.width
            spacing: 16

            Text {
                objectName: "forceUpdateTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: Texts.forceUpdateTitle
                font: UIThemes.title24Bold
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            Text {
                objectName: "forceUpdateMessage"
                width: parent.width
                textFormat: Text.PlainText
                text: Texts.forceUpdateMessage
                font: UIThemes.body16Regular
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }

        AppButton {
            id: updateButton
            objectName: "forceUpdateButton"
            anchors.bottom: parent.bottom
            width: parent.width
            type: ButtonType.Primary
            text: Texts.updateButtonTitle
            pressAction: root.updateAction
        }
    }
}
