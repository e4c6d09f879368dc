import QtQuick
import Orlix.App

// A tap target: on the desktop it tints while hovered and shows the click
// cursor; it takes no taps while disabled. The kind InkWell also flashes a
// splash while pressed.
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

    readonly property bool enabledState: KitRules.inkWellEnabled(tapAction !== null, isEnabled)
    readonly property bool clickCursor: KitRules.inkWellShowsClickCursor(enabledState, showClickCursor)
    readonly property bool hovered: enabledState && mouse.containsMouse

    implicitWidth: container.childrenRect.width
    implicitHeight: container.childrenRect.height

    MouseArea {
        id: mouse
        objectName: "inkWellArea"
        anchors.fill: parent
        enabled: root.enabledState || root.clickCursor
        hoverEnabled: AppPlatformConfig.isDesktop
        cursorShape: root.clickCursor && AppPlatformConfig.isDesktop ? Qt.PointingHandCursor : root.cursorShape
        onClicked: {
            const action = root.tapAction;
            if (root.enabledState && action)
                action();
        }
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
}
