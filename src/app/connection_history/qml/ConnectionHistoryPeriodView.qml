import QtQuick
import Orlix.App

// The period picker: the pending period, thirteen months ending with the
// current one at the bottom, and "Apply". The period lives in the store.
AppScaffold {
    id: root
    objectName: "connectionHistoryPeriodView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property ConnectionHistoryStore store: root.scope ? root.scope.store("connectionHistoryStore") as ConnectionHistoryStore : null

    title: Texts.selectPeriod
    maxTitleLines: 2
    backAction: function() { root.store.closePeriod(); }
    // qmllint disable unqualified
    // The bar's Loader makes this component; Qt 6.4 refuses to make a bound
    // one (pragma ComponentBehavior: Bound) there, so qmllint cannot see that
    // `root` is this file's root. The component only reads it.
    trailing: Component {
        CustomInkWell {
            objectName: "periodReset"
            implicitWidth: resetText.implicitWidth + 16
            implicitHeight: 36
            radius: 8
            tapAction: function() { root.store.requestClearPeriod(); }
            Text {
                id: resetText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: Texts.reset
                font: UIThemes.body14SemiBold
                color: UIThemes.blueText
            }
        }
    }
    // qmllint enable unqualified

    ConnectionHistoryPresenter {
        id: historyPresenter
        store: root.store
        language: Texts.localeName
    }

    Item {
        anchors.fill: parent

        Rectangle {
            id: label
            objectName: "periodLabel"
            width: parent.width
            height: Math.max(40, labelText.implicitHeight + 20)
            radius: 10
            color: UIThemes.buttonPrimaryBackgroundIcon
            Text {
                id: labelText
                objectName: "periodLabelText"
                anchors.centerIn: parent
                width: parent.width - 30
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: historyPresenter.periodLabel
                font: UIThemes.body14SemiBold
                color: "white"
                wrapMode: Text.WordWrap
            }
        }

        HistoryMonthList {
            objectName: "periodMonths"
            anchors.top: label.bottom
            anchors.topMargin: 14
            anchors.bottom: apply.top
            anchors.bottomMargin: 14
            width: parent.width
            presenter: historyPresenter
        }

        AppButton {
            id: apply
            objectName: "periodApply"
            x: 38
            width: parent.width - 76
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            text: Texts.apply
            type: historyPresenter.canApply ? ButtonType.Blue : ButtonType.Disable
            pressAction: function() { root.store.applyPeriodAndClose(); }
        }
    }
}
