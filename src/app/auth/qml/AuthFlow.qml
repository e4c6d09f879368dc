import QtQuick
import Orlix.App

// The frame of the sign-in pages over the window's background: the logo on
// top, the page's form between the side paddings, and at the foot the
// support line while the site may be opened. A form taller than the window
// scrolls.
MainScaffold {
    id: root

    // The auth shell's support footer (AuthSupport), or null for none.
    property AuthSupport support: null
    // The form's distance from each side of the window.
    property real formPadding: 245
    default property alias form: formHolder.data

    readonly property bool footerShown: root.support !== null && root.support.hasSiteLink

    Flickable {
        id: scroller
        objectName: "authScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, top.implicitHeight + footer.height)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        Column {
            id: top
            width: scroller.width

            Item { width: 1; height: 42 }

            LogoWithNameWidget {
                id: logo
                anchors.horizontalCenter: parent.horizontalCenter
            }

            Item { width: 1; height: 30 }

            Item {
                id: formHolder
                objectName: "authForm"
                x: root.formPadding
                width: parent.width - 2 * root.formPadding
                height: childrenRect.height
            }
        }

        Item {
            id: footer
            objectName: "authFooter"
            y: scroller.contentHeight - height
            width: scroller.width
            height: root.footerShown ? supportBar.implicitHeight + 31 + 16 : 0
            visible: root.footerShown

            ChatSupportBarWidget {
                id: supportBar
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 31
                tapAction: function() { root.support.openSupport(); }
            }
        }
    }
}
