import QtQuick
import Orlix.App

// "/language_change": the six interface languages, Russian first, each in
// its own name; the current one ticked. A tap on any row (the ticked one too)
// asks for that language, and every text follows at once. The page opens
// with the focus on the current language; Up and Down move along the list.
AppScaffold {
    id: page
    objectName: "languageChangeView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property LocaleStore localeStore: page.scope ? page.scope.store("localeStore") as LocaleStore : null
    readonly property int language: page.localeStore ? page.localeStore.selectedLanguage : LanguageFlags.English

    title: Texts.language
    backAction: function() { AppRoot.router.pop(); }

    Column {
        width: parent.width
        spacing: 3

        Repeater {
            model: LanguageRows.rows()

            delegate: MenuRowFlagWithIcon {
                id: row
                required property var modelData
                objectName: "languageRow:" + row.modelData.language
                width: parent ? parent.width : 0
                backgroundCardColor: "#FF141624"
                countryCode: row.modelData.flagCode
                widthLeftWidget: 20
                heightLeftWidget: 20
                borderRadiusLeftWidget: 4
                title: row.modelData.name
                readonly property bool current: row.modelData.language === page.language
                trailingIconPath: row.current ? "assets/desktop_icons/checkbox.svg" : ""
                accessibleRole: Accessible.ListItem
                selected: row.current
                takesPageFocus: row.current
                tapAction: function() { page.localeStore.requestLocalization(row.modelData.language); }
            }
        }
    }
}
