import QtQuick
import Orlix.App

// The translucent backdrop of inline dialogs: fills its space with dark blue
// at 80 % and centres its child at the child's own size. It takes the taps
// that land beside the child, so nothing under it reacts, and reports each
// click there: whoever shows the dialog decides whether it closes.
Rectangle {
    id: root

    default property alias content: holder.data

    signal backdropClicked()

    anchors.fill: parent
    color: UIThemes.withOpacity(UIThemes.darkBlue, KitRules.backdropOpacity)

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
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
