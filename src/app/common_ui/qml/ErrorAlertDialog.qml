import QtQuick
import Orlix.App

// The error alert. Without a recovery controller: the red title, the message
// and "OK". With one: the endpoint recovery (messenger link when configured,
// paste a code, OK), both recovery actions disabled while busy.
BlurBackgroundWidget {
    id: root

    property string title
    property string message
    // Replaces the closing of OK; null closes.
    property var pressAction: null
    property EndpointRecoveryController recovery: null
    // Called after a successful import, once the dialog has closed.
    property var restoreAction: null

    signal closed()

    function close() {
        if (recovery)
            recovery.dismiss();
        visible = false;
        closed();
    }

    readonly property bool busy: recovery !== null && recovery.busy
    readonly property string errorText: recovery !== null && recovery.errorKey.length > 0
                                        ? Texts[recovery.errorKey] : ""

    function okAction() {
        const action = root.pressAction;
        if (action)
            action();
        else
            root.close();
    }

    Connections {
        target: root.recovery
        function onCloseRequested() { root.close(); }
        function onRestored() {
            const action = root.restoreAction;
            if (action)
                action();
        }
    }

    PlatformAlert {
        objectName: "errorAlert"
        title: root.title
        titleColor: UIThemes.redAccentColor
        message: root.message
        detail: root.errorText
        actions: {
            const list = [];
            if (root.recovery !== null && root.recovery.hasTelegram)
                list.push({ name: "openTelegramAction", text: Texts.endpointOpenTelegram, enabled: !root.busy,
                            action: function() { root.recovery.openTelegram(); } });
            if (root.recovery !== null)
                list.push({ name: "pasteCodeAction", text: Texts.endpointPasteCode, enabled: !root.busy,
                            action: function() { root.recovery.pasteCode(); } });
            list.push({ name: "errorOkAction", text: "OK", action: function() { root.okAction(); } });
            return list;
        }
    }
}
