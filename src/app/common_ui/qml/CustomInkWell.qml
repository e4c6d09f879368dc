import QtQuick
import Orlix.App

// A tap target: on the desktop it tints while hovered and shows the click
// cursor; it takes no taps while disabled. The kind InkWell also flashes a
// splash while pressed. While it takes taps it also takes the keyboard focus
// from Tab, shows the kit's focus ring, and Space or Enter tap it; a screen
// reader finds it as a button named by `accessibleName` or, left empty, by
// the texts it shows.
Item {
    id: root

    default property alias content: container.data
    // A function, or null for none.
    property var tapAction: null
    // Left undefined, enabled means "has a tap action".
    property var isEnabled: undefined
    // Left undefined, the click cursor shows while enabled.
    property var showClickCursor: undefined
    property int cursorShape: Qt.ArrowCursor
    property int kind: CustomInkWellType.GestureDetector
    property real radius: 0
    property color hoverColor: KitRules.hoverColor
    property color splashColor: UIThemes.withOpacity("white", 0.14)

    // What a screen reader announces; empty takes the texts shown inside.
    property string accessibleName
    property string accessibleDescription
    property int accessibleRole: Accessible.Button
    // A switch or check mark: checkable, with its state.
    property bool checkable: false
    property bool checked: false
    // A tab or a chosen row.
    property bool selected: false
    // The page this well opens with gives it the focus (a list's current row).
    property bool takesPageFocus: false

    readonly property bool enabledState: KitRules.inkWellEnabled(tapAction !== null, isEnabled)
    readonly property bool clickCursor: KitRules.inkWellShowsClickCursor(enabledState, showClickCursor)
    readonly property bool hovered: enabledState && mouse.containsMouse
    readonly property string publishedName: accessibleName.length > 0 ? accessibleName : shownText(container)

    // The visible texts inside, in reading order, as one line.
    function shownText(item) {
        const parts = [];
        const children = item.children;
        for (let i = 0; i < children.length; ++i) {
            const child = children[i];
            if (!child.visible)
                continue;
            // A control inside speaks for itself.
            if (child.publishedName !== undefined)
                continue;
            // What is typed into a field is no name (and may be a password).
            if (child.echoMode !== undefined)
                continue;
            if (child.text !== undefined && typeof child.text === "string" && child.text.trim().length > 0)
                parts.push(KitRules.plainText(child.text,
                                              child.textFormat !== undefined && child.textFormat !== Text.PlainText));
            else {
                const inner = shownText(child);
                if (inner.length > 0)
                    parts.push(inner);
            }
        }
        return parts.join(" ");
    }

    // Left and Right among tabs move to the neighbouring tab in the focus
    // order; answers whether there was one.
    function moveAmongSiblings(forward) {
        if (root.accessibleRole !== Accessible.PageTab)
            return false;
        let next = root;
        for (let step = 0; step < 2000; ++step) {
            next = next.nextItemInFocusChain(forward);
            if (!next || next === root)
                return false;
            if (next.accessibleRole === root.accessibleRole) {
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
                return true;
            }
        }
        return false;
    }

    // A control reached by keyboard in a scrolled list scrolls into sight.
    function reveal() {
        for (let scroller = root.parent; scroller; scroller = scroller.parent) {
            if (scroller.contentY === undefined || scroller.contentItem === undefined)
                continue;
            const top = root.mapToItem(scroller.contentItem, 0, 0).y;
            const lowest = scroller.originY + Math.max(0, scroller.contentHeight - scroller.height);
            if (top < scroller.contentY)
                scroller.contentY = Math.max(scroller.originY, top);
            else if (top + root.height > scroller.contentY + scroller.height)
                scroller.contentY = Math.min(lowest, top + root.height - scroller.height);
            return;
        }
    }

    // `byKeys`: pressed from the keyboard, so a failure of the action brings
    // the focus back here.
    function activate(byKeys) {
        const action = root.tapAction;
        if (!root.enabledState || !action)
            return;
        if (byKeys === true)
            FocusKeeper.noteAction(root);
        action();
    }

    implicitWidth: container.childrenRect.width
    implicitHeight: container.childrenRect.height

    // A well that holds the focus keeps its Tab stop until the focus leaves
    // (a button busy with what it started, a row whose page is going).
    activeFocusOnTab: enabledState || activeFocus
    Keys.onSpacePressed: function(event) { root.activate(true); event.accepted = true; }
    Keys.onReturnPressed: function(event) { root.activate(true); event.accepted = true; }
    Keys.onEnterPressed: function(event) { root.activate(true); event.accepted = true; }
    // A row keeps the arrows at either end of its list, where there is no
    // row to go to.
    Keys.onUpPressed: function(event) {
        event.accepted = root.accessibleRole === Accessible.ListItem;
        if (event.accepted)
            FocusKeeper.moveInList(root, false);
    }
    Keys.onDownPressed: function(event) {
        event.accepted = root.accessibleRole === Accessible.ListItem;
        if (event.accepted)
            FocusKeeper.moveInList(root, true);
    }
    Keys.onLeftPressed: function(event) { event.accepted = root.accessibleRole === Accessible.PageTab && root.moveAmongSiblings(false); }
    Keys.onRightPressed: function(event) { event.accepted = root.accessibleRole === Accessible.PageTab && root.moveAmongSiblings(true); }
    readonly property bool keyboardFocused: root.KeyboardFocus.shown
    onKeyboardFocusedChanged: {
        if (keyboardFocused)
            reveal();
    }

    // Whether any of it is inside the sight of the list or page that scrolls
    // it (true outside one). Its place is mapped, not bound: the positions
    // that move it are summed on the way up (and the sum compared with itself)
    // only so that the binding follows them.
    readonly property bool inSight: {
        let moves = root.y + root.height;
        for (let scroller = root.parent; scroller; scroller = scroller.parent) {
            if (scroller.contentY === undefined || scroller.contentItem === undefined) {
                moves += scroller.y;
                continue;
            }
            moves += scroller.contentHeight + scroller.originY;
            const top = root.mapToItem(scroller.contentItem, 0, 0).y;
            return moves === moves && top + root.height > scroller.contentY
                   && top < scroller.contentY + scroller.height;
        }
        return true;
    }

    // A well with no tap, no state and no name of its own is decoration. One
    // scrolled out of sight is not on the screen for a screen reader either,
    // unless it holds the keyboard focus (on its way into sight).
    Accessible.ignored: (root.tapAction === null && root.isEnabled === undefined
                         && root.accessibleRole === Accessible.Button && root.accessibleName.length === 0)
                        || (!root.inSight && !root.activeFocus)
    Accessible.role: root.accessibleRole
    Accessible.name: root.publishedName
    Accessible.description: root.accessibleDescription
    Accessible.focusable: root.enabledState
    Accessible.checkable: root.checkable
    Accessible.checked: root.checked
    Accessible.selected: root.selected
    Accessible.selectable: root.accessibleRole === Accessible.PageTab || root.accessibleRole === Accessible.ListItem
    Accessible.onPressAction: root.activate()
    Accessible.onToggleAction: root.activate()

    MouseArea {
        id: mouse
        objectName: "inkWellArea"
        anchors.fill: parent
        enabled: root.enabledState || root.clickCursor
        hoverEnabled: AppPlatformConfig.isDesktop
        cursorShape: root.clickCursor && AppPlatformConfig.isDesktop ? Qt.PointingHandCursor : root.cursorShape
        onClicked: root.activate()
    }

    Item {
        id: container
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.hoverColor
        visible: root.hovered && AppPlatformConfig.isDesktop
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.splashColor
        visible: root.kind === CustomInkWellType.InkWell && root.enabledState && mouse.pressed
    }

    FocusRing {
        radius: root.radius
        visible: root.keyboardFocused
    }
}
