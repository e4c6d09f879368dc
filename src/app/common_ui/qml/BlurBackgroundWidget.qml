import QtQuick
import Orlix.App

// The translucent backdrop of inline dialogs: fills its space with dark blue
// at 80 % and centres its child at the child's own size. It takes the taps
// that land beside the child.
Rectangle {
    id: root

    default property alias content: holder.data

    anchors.fill: parent
    color: UIThemes.withOpacity(UIThemes.darkBlue, KitRules.backdropOpacity)

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true; }
    }

    Item {
        id: holder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
