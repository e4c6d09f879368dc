import QtQuick
import Orlix.App

// The onboarding decoration: centred circles, largest first, with the centre
// view on top. It may reach past its slot (up to 708 × 708) and takes only the
// room the page gives it.
Item {
    id: root

    default property alias centre: centreHolder.data

    Repeater {
        model: [
            { size: 708, color: UIThemes.greetingCircleBackground },
            { size: 474, color: UIThemes.withOpacity("white", 0.05) },
            { size: 322, color: UIThemes.withOpacity("white", 0.05) },
            { size: 220, color: UIThemes.withOpacity("white", 0.05) },
            { size: 150, color: UIThemes.greetingCircleAccent }
        ]

        delegate: Rectangle {
            required property var modelData
            anchors.centerIn: parent
            width: modelData.size
            height: modelData.size
            radius: modelData.size / 2
            color: modelData.color
        }
    }

    GradientBox {
        anchors.centerIn: parent
        width: 150
        height: 150
        radius: 75
        gradient: UIThemes.circleGradient
    }

    Item {
        id: centreHolder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
