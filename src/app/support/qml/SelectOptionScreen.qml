pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The ticket form's choice of priority or department: one row per value, the
// chosen one checked. A tap chooses and the page stays.
AppScaffold {
    id: root
    objectName: "selectOptionScreen"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property SupportStore store: root.scope ? root.scope.store("supportStore") as SupportStore : null
    // The route's extra: which enumeration to offer.
    property string typeOption: root.topExtra()

    function topExtra() {
        const pages = AppRoot.router ? AppRoot.router.pages : [];
        const extra = pages.length > 0 ? pages[pages.length - 1].extra : undefined;
        return typeof extra === "string" ? extra : "";
    }

    title: presenter.optionTitle
    backAction: function() { root.store.back(); }

    SupportPresenter {
        id: presenter
        store: root.store
        language: Texts.localeName
        typeOption: root.typeOption
    }

    ListView {
        id: list
        objectName: "optionList"
        anchors.fill: parent
        clip: true
        spacing: 3
        boundsBehavior: Flickable.StopAtBounds
        model: presenter.options
        ScrollBar.vertical: CustomScrollbarWidget {}
        delegate: MenuRowSvgWithIcon {
            required property var modelData
            objectName: "optionRow:" + modelData.id
            width: list.width - 10
            paddingLeft: 15
            paddingRight: 15
            paddingTop: 17.5
            paddingBottom: 17.5
            leftBoxWidth: 0
            leftWidgetPaddingRight: 0
            title: modelData.title
            titleFont: UIThemes.body14SemiBold
            trailingIconPath: modelData.id === presenter.selectedOptionId ? "assets/desktop_icons/checkbox.svg" : ""
            reserveRightIconSpace: true
            tapAction: function() { presenter.chooseOption(modelData.id); }
        }
    }
}
