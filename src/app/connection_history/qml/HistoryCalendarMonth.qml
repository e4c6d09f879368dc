pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// One month of the period picker: its title, the weekday names and the weeks.
Column {
    id: root

    property string monthKey
    property ConnectionHistoryPresenter presenter: null
    readonly property var cells: root.presenter
                                 ? (root.presenter.language,
                                    root.presenter.monthCells(root.monthKey, root.presenter.startKey,
                                                              root.presenter.endKey))
                                 : []

    spacing: 14

    Text {
        objectName: "monthTitle"
        width: root.width
        // The presenter's language is read so that the title follows it.
        textFormat: Text.PlainText
        text: root.presenter ? (root.presenter.language, root.presenter.monthTitle(root.monthKey)) : ""
        font: UIThemes.body14Bold
        color: "white"
        wrapMode: Text.WordWrap
    }

    Rectangle {
        width: root.width
        height: box.implicitHeight + 20
        radius: 14
        color: UIThemes.withOpacity("white", 0.07)

        Column {
            id: box
            x: 10
            y: 10
            width: parent.width - 20

            Row {
                width: box.width
                Repeater {
                    model: root.presenter ? root.presenter.weekdays : []
                    delegate: Item {
                        required property string modelData
                        width: box.width / 7
                        height: 30
                        Text {
                            objectName: "weekday"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: parent.modelData
                            font: UIThemes.caption10Regular
                            color: UIThemes.greyTextColor
                        }
                    }
                }
            }

            Item { width: 1; height: 15 }

            Grid {
                objectName: "monthGrid"
                columns: 7
                rowSpacing: 3
                width: box.width
                Repeater {
                    model: root.cells
                    delegate: HistoryDayCell {
                        required property var modelData
                        width: box.width / 7
                        cell: modelData
                        selectAction: function(key) { root.presenter.selectDay(key); }
                    }
                }
            }
        }
    }
}
