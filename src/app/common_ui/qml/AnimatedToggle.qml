import QtQuick
import Orlix.App

// A switch that shows `valueSwitch` and reports a tap with the inverted value;
// it never flips by itself.
Item {
    id: root

    property bool valueSwitch: false
    property color activeColor: UIThemes.activeSwitchColor
    property color inactiveColor: UIThemes.inactiveSwitchColor
    // Called with the new value; null for none.
    property var changeAction: null
    // What a screen reader calls the switch (the setting it turns).
    property string accessibleName

    readonly property real knobInset: 2.5

    implicitWidth: 64
    implicitHeight: 29

    Rectangle {
        id: track
        objectName: "toggleTrack"
        anchors.fill: parent
        radius: 14
        color: root.valueSwitch ? root.activeColor : root.inactiveColor
        Behavior on color {
            ColorAnimation { duration: KitRules.toggleDuration; easing.type: Easing.InOutQuad }
        }

        Rectangle {
            id: knob
            objectName: "toggleKnob"
            width: 39
            height: 24
            radius: 13
            color: "white"
            y: (track.height - height) / 2
            x: root.valueSwitch ? track.width - width - root.knobInset : root.knobInset
            Behavior on x {
                NumberAnimation { duration: KitRules.toggleDuration; easing.type: Easing.InOutQuad }
            }
        }
    }

    CustomInkWell {
        anchors.fill: parent
        radius: 14
        objectName: "toggleTap"
        tapAction: root.changeAction ? function() { root.changeAction(!root.valueSwitch); } : null
        hoverColor: "transparent"
        accessibleName: root.accessibleName
        accessibleRole: Accessible.CheckBox
        checkable: true
        checked: root.valueSwitch
    }
}
