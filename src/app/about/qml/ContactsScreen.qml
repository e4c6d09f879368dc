pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// The ways to reach the company, two tiles a row; the web site only while
// the configuration (or, before it arrives, the build) names an acceptable one.
Item {
    id: root
    objectName: "contactsScreen"

    readonly property var scope: AppRoot.router ? AppRoot.router.mainScope : null
    property var mainStore: root.scope ? root.scope.store("mainStore") : null
    property var linksStore: root.scope ? root.scope.store("outsideLinksStore") : null

    readonly property bool showsWebsite: root.linksStore !== null && root.linksStore.siteLink.length > 0
    readonly property var cards: {
        const all = [
            { name: "company", asset: "assets/desktop_images/logo_element.png", title: Texts.contactCompanyData,
              tap: function() { root.mainStore.setSettingsNavigationMenu(SettingsMenuItems.About); } },
            { name: "website", asset: "assets/desktop_icons/contacts_browser.svg", title: Texts.contactWebsite,
              tap: function() { root.mainStore.requestWebsite(); } },
            { name: "bot", asset: "assets/desktop_icons/contacts_tlg.svg", title: Texts.contactTelegramBot,
              tap: function() { root.mainStore.requestTelegramBot(); } },
            { name: "support", asset: "assets/desktop_icons/support.svg", title: Texts.contactTechnicalSupport,
              tap: function() { root.mainStore.openSupport(); } },
            { name: "email", asset: "assets/desktop_icons/contacts_mail.svg", title: Texts.contactSendEmail,
              tap: function() { root.mainStore.requestContactEmail(); } }
        ];
        return all.filter(card => card.name !== "website" || root.showsWebsite);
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
                title: card.modelData.title
                tapAction: card.modelData.tap
            }
        }
    }
}
