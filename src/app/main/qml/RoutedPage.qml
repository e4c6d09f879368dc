import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// One routed page: the route's screen when it is built, else a plain page
// that names the location. The screen reads its shell's stores through `scope`.
// A page of the main shell stands inside the shell's frame (sidebar, panels,
// inline dialogs). A screen reader finds it as a pane named by the page's
// title; when it comes on top it takes the focus, on its first text field
// (or the row it names) when it has one, so the reader announces it and
// typing lands in the form. Come back on top, it gives the focus back to the
// control that had it when a page was opened over it.
Item {
    id: routed

    property var page: ({})
    property var pageId: 0
    readonly property string path: page.path !== undefined ? page.path : ""
    readonly property var extra: page.extra
    readonly property ShellScope scope: AppRoot.router.scopeFor(path)
    readonly property string screen: page.view !== undefined ? AppRoot.router.viewUrl(page.view) : ""
    readonly property ShellScope mainScope: routed.scope !== null && routed.scope === AppRoot.router.mainScope
                                     ? routed.scope : null

    objectName: "page:" + routed.path

    readonly property bool onTop: routed.StackView.status === StackView.Active

    Accessible.role: Accessible.Pane
    Accessible.name: AppRoot.router ? AppRoot.router.pageTitle(routed.path, Texts.localeName) : ""
    Accessible.focusable: true

    Timer {
        id: takeFocusLater
        interval: 0
        onTriggered: routed.takeFocus()
    }

    // The control that had the focus when a page came over this one.
    property Item focusBefore: null
    property bool ringBefore: false

    onOnTopChanged: {
        if (routed.onTop) {
            takeFocusLater.restart();
            return;
        }
        const current = routed.Window.activeFocusItem;
        routed.focusBefore = FocusKeeper.isControl(current) && routed.holds(current) ? current : null;
        routed.ringBefore = FocusKeeper.ringShown(routed.focusBefore);
    }
    Component.onCompleted: {
        if (routed.onTop)
            takeFocusLater.restart();
    }

    function holds(item) {
        for (let node = item; node; node = node.parent) {
            if (node === routed)
                return true;
        }
        return false;
    }

    function takeFocus() {
        if (!routed.onTop)
            return;
        const current = routed.Window.activeFocusItem;
        if (current && current !== routed && routed.holds(current))
            return;
        const before = routed.focusBefore;
        routed.focusBefore = null;
        if (before && before.visible && routed.holds(before)) {
            FocusKeeper.giveFocus(before, routed.ringBefore);
            return;
        }
        let next = routed;
        let first = null;
        for (let step = 0; step < 2000; ++step) {
            next = next.nextItemInFocusChain(true);
            if (!next || next === first)
                break;
            if (first === null)
                first = next;
            if (routed.holds(next) && next.takesPageFocus === true) {
                // A field shows its cursor; a row shows its ring to the keys.
                if (next.echoMode !== undefined)
                    next.forceActiveFocus(Qt.OtherFocusReason);
                else
                    FocusKeeper.giveFocus(next);
                return;
            }
        }
        routed.forceActiveFocus(Qt.OtherFocusReason);
    }

    // A component's own scope hides `routed` from qmllint (no bound
    // components in this Qt); the components only read it.
    // qmllint disable unqualified
    Loader {
        objectName: "mainShellFrame"
        anchors.fill: parent
        active: routed.mainScope !== null
        sourceComponent: MainFlow {
            mainStore: routed.mainScope.store("mainStore") as MainStore
            userStore: routed.mainScope.store("userStore") as UserStore
            flowState: routed.mainScope.store("mainFlowState") as MainFlowState
            isNotBackground: routed.extra !== undefined && routed.extra !== null
                             && routed.extra.isNotBackground === true

            Loader {
                anchors.fill: parent
                sourceComponent: pageContent
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: routed.mainScope === null
        sourceComponent: pageContent
    }

    Component {
        id: pageContent

        Item {
            Loader {
                anchors.fill: parent
                active: routed.screen.length > 0
                source: routed.screen
            }

            Rectangle {
                objectName: "routePlaceholder"
                anchors.fill: parent
                visible: routed.screen.length === 0
                color: UIThemes.darkBlue

                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    Text {
                        objectName: "placeholderTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: AppRoot.state.title
                        color: UIThemes.colorWhite()
                        font: UIThemes.body14Bold
                    }
                    Text {
                        objectName: "placeholderPath"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: routed.page.view === "RouteErrorPage" ? "no route for location: " + routed.path
                                                                   : routed.path
                        color: UIThemes.colorWhite(400)
                        font: UIThemes.body14Bold
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
