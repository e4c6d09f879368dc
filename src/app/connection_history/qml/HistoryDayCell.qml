import QtQuick
import Orlix.App

// One day of a month grid as its look says: an endpoint of the period, a day
// inside it on the range strip, a muted day (outside the month or not
// selectable) or a plain one.
Item {
    id: root

    property var cell: ({})
    property var selectAction: null

    objectName: "dayCell:" + (root.cell.key || "")
    height: 36

    // The range strip; a side that is not rounded is squared off by a patch.
    Rectangle {
        objectName: "dayBand"
        anchors.fill: parent
        visible: root.cell.band === true
        radius: 8
        color: UIThemes.connectionHistoryPeriodRangeColor
        Rectangle {
            visible: root.cell.roundLeft !== true
            width: parent.width / 2
            height: parent.height
            color: parent.color
        }
        Rectangle {
            visible: root.cell.roundRight !== true
            x: parent.width / 2
            width: parent.width / 2
            height: parent.height
            color: parent.color
        }
    }

    Rectangle {
        objectName: "dayEndpoint"
        anchors.fill: parent
        visible: root.cell.endpoint === true
        radius: 8
        color: UIThemes.connectionHistoryPeriodSelectedColor
    }

    Text {
        objectName: "dayNumber"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.cell.day !== undefined ? root.cell.day : ""
        font: root.cell.endpoint === true ? UIThemes.body14Bold : UIThemes.body13Bold
        color: root.cell.endpoint === true || root.cell.inRange === true
               ? UIThemes.connectionHistoryPeriodTextColor
               : (root.cell.tappable === true ? "white" : UIThemes.withOpacity(UIThemes.greyTextColor, 0.45))
    }

    CustomInkWell {
        objectName: "dayTap"
        anchors.fill: parent
        radius: 8
        tapAction: root.cell.tappable === true ? function() { root.selectAction(root.cell.key); } : null
        accessibleName: root.cell.name || ""
        // A day of the neighbouring month is that month's own day again; a
        // screen reader or the Tab key meets each date once, in its month.
        Accessible.ignored: root.cell.outsideMonth === true
        activeFocusOnTab: enabledState && visible && root.cell.outsideMonth !== true
    }
}
