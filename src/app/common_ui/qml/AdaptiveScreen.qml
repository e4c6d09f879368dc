import QtQuick
import Orlix.App

// Shows the child of the form factor in force, else the fallback.
Loader {
    id: root

    property Component phone: null
    property Component desktop: null
    property Component fallback: null

    readonly property string choice: KitRules.adaptiveChoice(phone !== null, desktop !== null)

    sourceComponent: choice === "phone" ? phone : choice === "desktop" ? desktop : fallback
}
