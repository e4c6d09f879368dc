pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// The developer's application log: every in-memory line but the engine's,
// following new lines; copy, clear and the client-log export. Its texts are
// fixed Russian ones.
Item {
    id: root
    objectName: "appLogsView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property DevLogsStore store: root.scope ? root.scope.store("devLogsStore") as DevLogsStore : null
    property ClientLogExportStore exportStore: root.scope ? root.scope.store("clientLogExportStore") as ClientLogExportStore : null

    LogLinesPresenter {
        id: presenter
        engine: false
    }

    Row {
        id: header
        x: 17.5
        y: 25
        width: parent.width - 35
        height: 36
        spacing: 10

        IconButtonWidget {
            objectName: "appLogsBack"
            boxSize: 36
            radius: 8
            backgroundColor: UIThemes.buttonPrimaryBackgroundIcon
            iconPath: "assets/desktop_icons/arrow_left.svg"
            iconSize: 10
            iconColor: "white"
            tapAction: function() { if (AppRoot.router) AppRoot.router.pop(); }
            accessibleName: Texts.back
        }
        Text {
            objectName: "appLogsTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: header.width - 3 * 36 - 3 * 10
            textFormat: Text.PlainText
            text: "Логи приложения"
            font: UIThemes.title18SemiBold
            color: "white"
            wrapMode: Text.WordWrap
        }
        DevLogIconButton {
            objectName: "appLogsCopy"
            iconPath: "assets/icons/copy.svg"
            tooltip: "Копировать"
            tapAction: function() { root.store.copyLines(false); }
        }
        DevLogIconButton {
            objectName: "appLogsClear"
            iconPath: "assets/icons/delete.svg"
            tooltip: "Очистить"
            tapAction: function() { root.store.requestClear(); }
        }
    }

    AppButton {
        id: exportButton
        objectName: "exportClientLogs"
        x: 17.5
        anchors.top: header.bottom
        anchors.topMargin: 10
        width: parent.width - 35
        type: ButtonType.Blue
        text: "Сохранить клиентские логи"
        pressAction: function() { root.exportStore.requestExport(); }
    }

    DevLogList {
        x: 17.5
        anchors.top: exportButton.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 17.5
        width: parent.width - 27.75
        presenter: presenter
        emptyText: "Нет логов"
    }
}
