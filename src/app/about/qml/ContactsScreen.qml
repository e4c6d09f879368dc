pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// The ways to reach the company, two tiles a row; the web site only while
// the configuration (or, before it arrives, the build) names an acceptable one.
Item {
    id: root
    objectName: "contactsScreen"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property MainStore mainStore: root.scope ? root.scope.store("mainStore") as MainStore : null
    property OutsideLinksStore linksStore: root.scope ? root.scope.store("outsideLinksStore") as OutsideLinksStore : null

    readonly property bool showsWebsite: root.linksStore !== null && root.linksStore.siteLink.length > 0
    // The cards in order; their titles follow the language without making
    // the cards again.
    readonly property var cards: {
        const all = [
            { name: "company", asset: "assets/desktop_images/logo_element.png" },
            { name: "website", asset: "assets/desktop_icons/contacts_browser.svg" },
            { name: "bot", asset: "assets/desktop_icons/contacts_tlg.svg" },
            { name: "support", asset: "assets/desktop_icons/support.svg" },
            { name: "email", asset: "assets/desktop_icons/contacts_mail.svg" }
        ];
        return all.filter(card => card.name !== "website" || root.showsWebsite);
    }

    function titleOf(name: string): string {
        switch (name) {
        case "company": return Texts.contactCompanyData;
        case "website": return Texts.contactWebsite;
        case "bot": return Texts.contactTelegramBot;
        case "support": return Texts.contactTechnicalSupport;
        default: return Texts.contactSendEmail;
        }
    }

    function open(name: string) {
        switch (name) {
        case "company": root.mainStore.setSettingsNavigationMenu(SettingsMenuItems.About); break;
        case "website": root.mainStore.requestWebsite(); break;
        case "bot": root.mainStore.requestTelegramBot(); break;
        case "support": root.mainStore.openSupport(); break;
        default: root.mainStore.requestContactEmail(); break;
        }
    }

    Grid {
        objectName: "contactGrid"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 25
        columns: 2
        spacing: 24

        Repeater {
            model: root.cards
            delegate: ContactCardWidget {
                id: card
                required property var modelData
                objectName: "contactCard:" + card.modelData.name
                assetPath: card.modelData.asset
                title: root.titleOf(card.modelData.name)
                tapAction: function() { root.open(card.modelData.name); }
            }
        }
    }
}
