pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The FAQ in the interface language: the turning logo while it loads, then
// one item per question; a new language starts every item collapsed.
Item {
    id: root
    objectName: "faqBodyView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property CatalogStore catalogStore: root.scope ? root.scope.store("catalogStore") as CatalogStore : null
    readonly property bool isLoading: root.catalogStore !== null && root.catalogStore.isLoadingFAQList

    // Opening the screen tries a load that failed once more.
    function reloadIfEmpty() {
        if (root.catalogStore !== null)
            root.catalogStore.reloadFaqIfEmpty();
    }
    onCatalogStoreChanged: root.reloadIfEmpty()
    Component.onCompleted: root.reloadIfEmpty()

    LoadingLogo {
        objectName: "faqLoading"
        anchors.centerIn: parent
        visible: root.isLoading
        size: 128
        bandHeight: 250
    }

    ListView {
        id: list
        objectName: "faqList"
        anchors.fill: parent
        anchors.topMargin: 25
        anchors.leftMargin: 17.5
        anchors.rightMargin: 10.25
        visible: !root.isLoading
        clip: true
        spacing: 3
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: CustomScrollbarWidget {
            objectName: "faqScrollbar"
        }
        model: root.catalogStore !== null ? root.catalogStore.faqItems : []
        delegate: FAQItem {
            id: item
            required property var modelData
            objectName: "faqItem:" + item.modelData.key
            width: list.width - 10.5
            question: item.modelData.question
            answer: item.modelData.answer
        }
    }
}
