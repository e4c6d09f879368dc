import QtQuick
import Orlix.App

// The developer's engine log: the in-memory lines the engine wrote,
// following new lines, and copy. Its texts are fixed Russian ones.
Item {
    id: root
    objectName: "engineLogsView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property DevLogsStore store: root.scope ? root.scope.store("devLogsStore") as DevLogsStore : null

    LogLinesPresenter {
        id: presenter
        engine: true
    }

    Item {
        id: header
        x: 17.5
        y: 25
        width: parent.width - 35
        height: Math.max(36, title.implicitHeight)

        Text {
            id: title
            objectName: "engineLogsTitle"
            anchors.left: parent.left
            anchors.right: copy.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: "Логи ядра (Sing-box)"
            font: UIThemes.title18SemiBold
            color: "white"
            wrapMode: Text.WordWrap
        }
        DevLogIconButton {
            id: copy
            objectName: "engineLogsCopy"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconPath: "assets/icons/copy.svg"
            tooltip: "Копировать"
            tapAction: function() { root.store.copyLines(true); }
        }
    }

    DevLogList {
        x: 17.5
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 17.5
        width: parent.width - 27.75
        presenter: presenter
        emptyText: "Нет логов Sing-box. Подключитесь к VPN."
    }
}
