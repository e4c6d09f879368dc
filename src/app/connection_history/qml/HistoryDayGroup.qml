pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// One day of the history: its title (unless the header shows it) and its cards.
Column {
    id: root

    property int groupIndex: 0
    property string dayTitle
    property var entries: []
    property bool isVisibleDay: false

    spacing: 0

    Text {
        objectName: "historyGroupTitle"
        visible: !root.isVisibleDay
        width: root.width
        textFormat: Text.PlainText
        text: root.dayTitle
        font: UIThemes.body13Bold
        color: UIThemes.greyTextColor
        lineHeight: 16
        lineHeightMode: Text.FixedHeight
        wrapMode: Text.WordWrap
    }

    Item {
        visible: !root.isVisibleDay
        width: 1
        height: 5
    }

    Repeater {
        model: root.entries
        delegate: Item {
            id: entry
            required property var modelData
            width: root.width
            height: card.height + 3
            ConnectionHistoryCard {
                id: card
                width: entry.width
                record: entry.modelData
            }
        }
    }
}
