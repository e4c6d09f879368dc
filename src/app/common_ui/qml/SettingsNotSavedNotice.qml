import QtQuick
import Orlix.App

// The line that says this run's settings cannot be saved, and where; nothing
// (and no room) while they can.
Text {
    id: notice
    objectName: "settingsNotSavedNotice"

    SettingsStorageNotice {
        id: storage
    }

    visible: storage.keptForThisRunOnly
    height: visible ? implicitHeight : 0
    textFormat: Text.PlainText
    text: Texts.localeName, Texts.settingsKeptForThisRunOnly(storage.folder)
    font: UIThemes.body14Regular
    color: UIThemes.redAccentColor
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
}
