import QtQuick
import Orlix.App

// "/settings_route": the interface language (leading to the language page)
// and the four VPN switches. The kill switch and auto-connect flip their
// stored value; recommended and last selected are one choice shown twice.
// When the settings cannot be saved, a line above them says so.
Item {
    id: page
    objectName: "settingsView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property VpnStore vpnStore: page.scope ? page.scope.store("vpnStore") as VpnStore : null
    property LocaleStore localeStore: page.scope ? page.scope.store("localeStore") as LocaleStore : null
    readonly property int language: page.localeStore ? page.localeStore.selectedLanguage : LanguageFlags.English

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.leftMargin: 17.5
        anchors.rightMargin: 17.5
        contentWidth: width
        contentHeight: rows.implicitHeight + 25 + 25
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        Column {
            id: rows
            y: 25
            width: scroller.width
            spacing: 25

            // Above the switches: what they are set to holds for this run
            // only while this shows.
            SettingsNotSavedNotice {
                width: parent.width
            }

            SettingsRow {
                objectName: "languageRow"
                width: parent.width
                title: Texts.language
                tapAction: function() { AppRoot.router.pushLocation("/language_change"); }
                valueText: LanguageRows.code(page.language)
                valueFlag: LanguageRows.flagCode(page.language)
            }

            SettingsRow {
                objectName: "killSwitchRow"
                width: parent.width
                title: Texts.killSwitch
                subtitle: Texts.killSwitchDescription
                value: page.vpnStore !== null && page.vpnStore.isKillSwitch
                switchAction: function() { page.vpnStore.flipSetting("isKillSwitch"); }
            }

            SettingsRow {
                objectName: "autoconnectRow"
                width: parent.width
                title: Texts.autoconnect
                subtitle: Texts.autoconnectDescription
                value: page.vpnStore !== null && page.vpnStore.isAutoconnect
                switchAction: function() { page.vpnStore.flipSetting("isAutoConnect"); }
            }

            SettingsRow {
                objectName: "recommendedRow"
                width: parent.width
                title: Texts.recommended
                subtitle: Texts.recommendedDescription
                value: page.vpnStore !== null && page.vpnStore.isRecommended
                switchAction: function(value) { page.vpnStore.requestServerSelectionStrategy(value); }
            }

            SettingsRow {
                objectName: "lastSelectedRow"
                width: parent.width
                title: Texts.lastSelected
                subtitle: Texts.lastSelectedDescription
                value: page.vpnStore !== null && page.vpnStore.isLastSelected
                switchAction: function(value) { page.vpnStore.requestServerSelectionStrategy(!value); }
            }
        }
    }
}
