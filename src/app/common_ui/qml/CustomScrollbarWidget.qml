import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The always-visible thin scrollbar: attach it as a view's ScrollBar.vertical.
// On the phone it shows only with keepOnPhone.
ScrollBar {
    id: root

    property bool keepOnPhone: false

    visible: KitRules.customScrollbarShown(keepOnPhone)
    policy: ScrollBar.AlwaysOn
    orientation: Qt.Vertical
    padding: 0
    implicitWidth: 3

    contentItem: Rectangle {
        implicitWidth: 3
        radius: 8
        color: UIThemes.buttonPrimaryBackgroundIcon
    }

    background: Rectangle {
        implicitWidth: 3
        radius: 8
        color: UIThemes.trackScrollbar
    }
}
