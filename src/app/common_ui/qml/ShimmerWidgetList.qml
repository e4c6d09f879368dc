pragma ComponentBehavior: Bound

import QtQuick

// A column of shimmer boxes, ten unless told.
Item {
    id: root

    property int count: 10
    property real itemHeight: 56
    property real spacing: 8
    property real radius: 14
    property real padding: 0

    implicitHeight: column.implicitHeight + 2 * padding

    Column {
        id: column
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: root.spacing

        Repeater {
            objectName: "shimmerRepeater"
            model: root.count
            delegate: ShimmerWidget {
                width: column.width
                height: root.itemHeight
                radius: root.radius
            }
        }
    }
}
