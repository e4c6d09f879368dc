pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The picker's months, built from the bottom: the current month sits at the
// bottom and the list opens there; earlier months lie above.
ListView {
    id: months

    property ConnectionHistoryPresenter presenter: null

    clip: true
    spacing: 14
    verticalLayoutDirection: ListView.BottomToTop
    boundsBehavior: Flickable.StopAtBounds
    model: months.presenter ? months.presenter.months : []
    ScrollBar.vertical: CustomScrollbarWidget {}
    delegate: HistoryCalendarMonth {
        required property string modelData
        objectName: "periodMonth:" + modelData
        x: 20
        width: months.width - 40
        monthKey: modelData
        presenter: months.presenter
    }
}
