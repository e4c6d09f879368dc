import QtQuick
import Orlix.App

// The translucent backdrop of inline dialogs: fills its space with dark blue
// at 80 % and centres its child at the child's own size. It takes the taps
// that land beside the child, so nothing under it reacts, and reports each
// click there: whoever shows the dialog decides whether it closes.
// While shown it holds the keyboard: the focus moves to the child's first
// control, Tab and Shift+Tab go round the child's controls only, and Escape
// runs `escapeAction` or, without one, counts as a click beside the child.
// When it goes, the focus goes back to what opened it, with its ring when it
// had one or the keys are in use.
Rectangle {
    id: root

    default property alias content: holder.data
    // A function, or null: Escape then reports a click beside.
    property var escapeAction: null
    property Item focusBefore: null
    property bool ringBefore: false

    signal backdropClicked()

    function holds(item) {
        for (let node = item; node; node = node.parent) {
            if (node === root)
                return true;
        }
        return false;
    }

    // The next control inside in the window's Tab order, or null.
    function nextInside(from, forward) {
        let next = from;
        let first = null;
        for (let step = 0; step < 2000; ++step) {
            next = next.nextItemInFocusChain(forward);
            if (!next || next === from || next === first)
                return null;
            if (first === null)
                first = next;
            if (next !== root && root.holds(next))
                return next;
        }
        return null;
    }

    function moveFocus(forward) {
        const current = root.Window.activeFocusItem;
        const next = root.nextInside(current && root.holds(current) ? current : root, forward);
        if (next)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    function takeFocus() {
        if (!root.visible || (root.Window.activeFocusItem && root.holds(root.Window.activeFocusItem)))
            return;
        const current = root.Window.activeFocusItem;
        const opener = FocusKeeper.opener(current);
        root.focusBefore = opener && !root.holds(opener) ? opener : null;
        root.ringBefore = FocusKeeper.ringShown(root.focusBefore);
        const first = root.nextInside(root, true);
        if (first)
            first.forceActiveFocus(Qt.OtherFocusReason);
        else
            root.forceActiveFocus(Qt.OtherFocusReason);
    }

    function giveFocusBack() {
        const before = root.focusBefore;
        root.focusBefore = null;
        if (before && before.visible && root.Window.activeFocusItem && root.holds(root.Window.activeFocusItem))
            FocusKeeper.giveFocus(before, root.ringBefore);
    }

    anchors.fill: parent
    color: UIThemes.withOpacity(UIThemes.darkBlue, KitRules.backdropOpacity)

    // Focus moves once the dialog's content exists, after this turn.
    Timer {
        id: takeFocusLater
        interval: 0
        onTriggered: root.takeFocus()
    }

    Component.onCompleted: takeFocusLater.restart()
    Component.onDestruction: root.giveFocusBack()
    onVisibleChanged: {
        if (visible)
            takeFocusLater.restart();
        else
            root.giveFocusBack();
    }

    FocusTrap {
        active: root.visible
        onTabbed: function(forward) { root.moveFocus(forward); }
    }
    Keys.onEscapePressed: function(event) {
        event.accepted = true;
        const action = root.escapeAction;
        if (action)
            action();
        else
            root.backdropClicked();
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        // A barrier, no control.
        Accessible.ignored: true
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true; }
        // The child's own blank parts let clicks through to here.
        onClicked: function(mouse) {
            const inside = mapToItem(holder, mouse.x, mouse.y);
            if (!holder.contains(inside))
                root.backdropClicked();
        }
    }

    Item {
        id: holder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
