pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// The links of a styled text for the keyboard and screen readers: put inside
// the text, it gives each link a place in the Tab order with its words as its
// name; Enter or Space open it as a click on it does. The pointer still
// clicks the text itself. The ring goes round the whole text, as the links
// have no box of their own.
Item {
    id: root

    property string text
    // Called with the link's target.
    property var linkAction: null

    anchors.fill: parent

    Repeater {
        model: KitRules.textLinks(root.text)

        delegate: Item {
            id: link
            required property var modelData

            function open() {
                const action = root.linkAction;
                if (action)
                    action(link.modelData.href);
            }

            objectName: "textLink:" + link.modelData.href
            anchors.fill: parent
            activeFocusOnTab: true
            Accessible.role: Accessible.Link
            Accessible.name: link.modelData.text
            Accessible.focusable: true
            Accessible.onPressAction: link.open()
            Keys.onReturnPressed: function(event) { link.open(); event.accepted = true; }
            Keys.onEnterPressed: function(event) { link.open(); event.accepted = true; }
            Keys.onSpacePressed: function(event) { link.open(); event.accepted = true; }

            FocusRing {
                anchors.margins: -2
                radius: 4
                visible: link.KeyboardFocus.shown
            }
        }
    }
}
