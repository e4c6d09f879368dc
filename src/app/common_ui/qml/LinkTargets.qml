pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// The links of a styled text for the keyboard and screen readers: put inside
// the text, it gives each link a place in the Tab order with its words as its
// name; Enter or Space open it as a click on it does. The pointer still
// clicks the text itself. Each link has a ring of its own around its words
// (one a line when it wraps), so one sees which link Enter opens.
Item {
    id: root

    property string text
    // Called with the link's target.
    property var linkAction: null
    // The text item the links are drawn in.
    property Text textItem: parent as Text

    anchors.fill: parent

    Repeater {
        model: root.textItem ? KitRules.textLinkBoxes(root.text, root.textItem.font, root.textItem.width,
                                                      root.textItem.horizontalAlignment)
                             : KitRules.textLinks(root.text)

        delegate: Item {
            id: link
            required property var modelData
            readonly property var boxes: link.modelData.boxes !== undefined ? link.modelData.boxes : []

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

            // Without boxes (no text item to lay out in) the ring goes round
            // the whole text.
            FocusRing {
                objectName: "linkRingWhole"
                anchors.margins: -2
                radius: 4
                visible: link.KeyboardFocus.shown && link.boxes.length === 0
            }

            Repeater {
                model: link.boxes

                delegate: Item {
                    id: box
                    required property rect modelData
                    objectName: "linkRing"
                    x: box.modelData.x
                    y: box.modelData.y
                    width: box.modelData.width
                    height: box.modelData.height
                    visible: link.KeyboardFocus.shown

                    FocusRing {
                        anchors.margins: -2 - KitRules.focusRingLineWidth
                        radius: 4
                    }
                }
            }
        }
    }
}
