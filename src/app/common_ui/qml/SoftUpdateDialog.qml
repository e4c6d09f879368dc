import QtQuick
import Orlix.App

// An optional update: later (snoozes the version) or update (opens the
// store). The owner runs the request and calls close() when it is done.
BlurBackgroundWidget {
    id: root

    // The label of the offered version, else its latest version.
    property string versionLabel
    signal laterRequested(string version)
    signal updateRequested()
    signal closed()

    function close() {
        visible = false;
        closed();
    }

    PlatformAlert {
        objectName: "softUpdateAlert"
        title: Texts.softUpdateTitle
        message: Texts.softUpdateMessage
        actions: [
            { name: "softUpdateLater", text: Texts.laterButtonTitle,
              action: function() { root.laterRequested(root.versionLabel); } },
            { name: "softUpdateUpdate", text: Texts.updateButtonTitle, color: UIThemes.redAccentColor,
              action: function() { root.updateRequested(); } }
        ]
    }
}
