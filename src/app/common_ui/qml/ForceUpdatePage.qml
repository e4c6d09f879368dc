import QtQuick
import Orlix.App

// The page of a required update. It cannot be left: it takes the back key
// and offers no way back.
MainScaffold {
    id: root

    property var updateAction: null
    readonly property bool canGoBack: false

    focus: true
    Keys.onEscapePressed: function(event) { event.accepted = true; }
    Keys.onBackPressed: function(event) { event.accepted = true; }

    Item {
        anchors.fill: parent
        anchors.margins: 20

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 16

            Text {
                objectName: "forceUpdateTitle"
                width: parent.width
                text: texts.forceUpdateTitle
                font: UIThemes.title24Bold
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            Text {
                objectName: "forceUpdateMessage"
                width: parent.width
                text: texts.forceUpdateMessage
                font: UIThemes.body16Regular
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }

        AppButton {
            objectName: "forceUpdateButton"
            anchors.bottom: parent.bottom
            width: parent.width
            type: ButtonType.Primary
            text: texts.updateButtonTitle
            pressAction: root.updateAction
        }
    }
}
