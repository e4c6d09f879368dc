import QtQuick
import Orlix.App

// The line that says this run's settings cannot be saved, and where; nothing
// while they can (the columns it stands in give it no room then).
Text {
    id: notice
    objectName: "settingsNotSavedNotice"

    SettingsStorageNotice {
        id: storage
    }

    visible: storage.keptForThisRunOnly
    textFormat: Text.PlainText
    text: Texts.localeName, Texts.settingsKeptForThisRunOnly(storage.folder)
    font: UIThemes.body14Regular
    color: UIThemes.redAccentColor
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
}
