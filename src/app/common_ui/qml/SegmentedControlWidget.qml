pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// A scrolling row of chips; the selected one is blue. A tap on another chip
// reports its index; the mouse wheel scrolls the row sideways.
Rectangle {
    id: root

    // Label texts.
    property var items: []
    property int selectedIndex: 0
    // Called with the tapped index; null for none.
    property var changeAction: null
    property real padding: 0
    property alias flickable: flick

    implicitWidth: 300
    implicitHeight: 32 + 2 * padding
    radius: 10
    color: "transparent"

    Flickable {
        id: flick
        objectName: "segmentedScroll"
        anchors.fill: parent
        anchors.margins: root.padding
        contentWidth: chips.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chips
            height: flick.height

            Repeater {
                model: root.items

                delegate: CustomInkWell {
                    id: chip
                    required property int index
                    required property var modelData
                    readonly property bool isCurrent: index === root.selectedIndex

                    objectName: "segment" + index
                    width: label.implicitWidth + 24
                    height: 32
                    radius: 8
                    tapAction: function() {
                        if (KitRules.segmentedTapReports(root.selectedIndex, chip.index) && root.changeAction)
                            root.changeAction(chip.index);
                    }
                    accessibleRole: Accessible.PageTab
                    selected: chip.isCurrent
                    // Moving along the row by keyboard scrolls the chip into view.
                    onActiveFocusChanged: {
                        if (activeFocus)
                            flick.contentX = Math.max(0, Math.min(x, flick.contentWidth - flick.width));
                    }

                    GradientBox {
                        anchors.fill: parent
                        radius: 8
                        visible: chip.isCurrent
                        gradient: UIThemes.buttonGradientBlue
                    }

                    Text {
                        id: label
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: String(chip.modelData)
                        font: UIThemes.headline11SemiBold
                        color: chip.isCurrent ? "white" : UIThemes.greyLightColor
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }

    WheelHandler {
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: function(event) {
            flick.contentX = KitRules.segmentedWheelOffset(flick.contentX, event.pixelDelta.y, event.angleDelta.y,
                                                           Math.max(0, flick.contentWidth - flick.width),
                                                           flick.width > 0);
        }
    }
}
