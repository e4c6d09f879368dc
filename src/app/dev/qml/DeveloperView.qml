import QtQuick
import Orlix.App

// "/developer_settings": the backend address and port overrides and the
// local log switch. Its texts are the developers' own, in Russian, and not
// translated.
Item {
    id: page
    objectName: "developerView"

    DeveloperSettingsStore {
        id: store
        onSaved: snackBar.getSnackBar("Сохранено. Вступит в силу сразу.", SnackBarType.Success)
    }

    Rectangle {
        anchors.fill: parent
        color: UIThemes.darkBlue
    }

    MouseArea {
        anchors.fill: parent
        // Only takes the focus off a field; no control.
        Accessible.ignored: true
        onPressed: function(mouse) {
            page.forceActiveFocus();
            mouse.accepted = false;
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.leftMargin: 17.5
        anchors.rightMargin: 17.5
        anchors.topMargin: 20
        anchors.bottomMargin: 20
        contentWidth: width
        contentHeight: list.implicitHeight + 50
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        Column {
            id: list
            y: 25
            width: scroller.width

            Row {
                spacing: 20

                IconButtonWidget {
                    objectName: "developerBack"
                    boxSize: 36
                    radius: 12
                    backgroundColor: UIThemes.buttonPrimaryBackgroundIcon
                    iconPath: "assets/desktop_icons/arrow_left.svg"
                    iconSize: 10
                    iconColor: "white"
                    tapAction: function() { store.back(); }
                    accessibleName: Texts.back
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: "API Сервер"
                    font: UIThemes.title18SemiBold
                    color: "white"
                }
            }

            Item { width: 1; height: 20 }

            DeveloperTextField {
                objectName: "developerBaseUrl"
                width: parent.width
                label: "Base URL"
                hintText: "https://backend.example.org/api/"
                text: store.urlText
                changeAction: function(text) { store.urlText = text; }
            }

            Item { width: 1; height: 8 }

            DeveloperTextField {
                objectName: "developerPort"
                width: parent.width
                label: "Порт (оставьте пустым для дефолтного)"
                hintText: "8080"
                digitsOnly: true
                text: store.portText
                changeAction: function(text) { store.portText = text; }
            }

            Item {
                width: parent.width
                height: 32
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: UIThemes.dividerColor
                }
            }

            Text {
                textFormat: Text.PlainText
                text: "Логи"
                font: UIThemes.title18SemiBold
                color: "white"
            }

            Item { width: 1; height: 12 }

            Item {
                width: parent.width
                height: Math.max(logsTitle.implicitHeight, logsSwitch.height)

                Text {
                    id: logsTitle
                    anchors.left: parent.left
                    anchors.right: logsSwitch.left
                    anchors.rightMargin: 15
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: "Логи приложения включены"
                    font: UIThemes.headline14Medium
                    color: "white"
                    wrapMode: Text.WordWrap
                }

                AnimatedToggle {
                    id: logsSwitch
                    objectName: "developerLogsSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    valueSwitch: store.logsEnabled
                    changeAction: function(value) { store.toggleLogs(value); }
                    accessibleName: logsTitle.text
                }
            }

            Item { width: 1; height: 12 }

            AppButton {
                objectName: "developerSave"
                width: parent.width
                text: "Сохранить настройки сервера"
                type: ButtonType.Blue
                pressAction: function() { store.save(); }
            }
        }
    }

    SnackBarWidget {
        id: snackBar
        duration: 4000
    }
}
