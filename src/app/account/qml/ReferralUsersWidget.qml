pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// The invited users: placeholders while the first page loads, the error with
// its retry when that failed, the empty state, or the table; a spinner row
// while the next page loads.
Column {
    id: root

    property var rows: []
    property bool isLoading: false
    property bool isLoadingMore: false
    property bool hasError: false
    property var retryAction: null
    // The height the part fills at least.
    property real minimumHeight: 0

    readonly property string state_: root.rows.length > 0 ? "table"
                                     : root.isLoading ? "loading" : root.hasError ? "error" : "empty"

    spacing: 0

    Text {
        objectName: "referralUsersTitle"
        width: parent.width
        textFormat: Text.PlainText
        text: Texts.yourReferrals
        font: UIThemes.title16SemiBold
        color: "white"
        wrapMode: Text.WordWrap
    }
    Item { width: 1; height: 8 }

    ShimmerWidgetList {
        objectName: "referralUsersShimmer"
        visible: root.state_ === "loading"
        width: parent.width
        count: 3
        itemHeight: 51
        radius: 14
        spacing: 3
    }

    Column {
        objectName: "referralUsersError"
        visible: root.state_ === "error"
        width: parent.width
        spacing: 0

        Item { width: 1; height: 20 }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Texts.errorNoInternetMessage
            font: UIThemes.caption12Medium
            color: UIThemes.greyTextColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 12 }
        AppButton {
            objectName: "referralUsersRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180
            height: 44
            type: ButtonType.Secondary
            text: Texts.updateButtonTitle
            pressAction: root.retryAction
        }
        Item { width: 1; height: 20 }
    }

    EmptyStateWidget {
        objectName: "referralUsersEmpty"
        visible: root.state_ === "empty"
        width: parent.width
        height: Math.max(180, root.minimumHeight - 40)
        text: Texts.noReferrals
    }

    Column {
        objectName: "referralUsersTable"
        visible: root.state_ === "table"
        width: parent.width
        spacing: 3

        Row {
            x: 13
            width: parent.width - 26
            height: implicitHeight + 5
            spacing: 12

            Text {
                objectName: "referralHeaderEmail"
                width: (parent.width - 12) * 3 / 5
                textFormat: Text.PlainText
                text: Texts.referralEmail
                font.family: UIThemes.caption10Regular.family
                font.pixelSize: UIThemes.caption10Regular.pixelSize
                font.weight: Font.DemiBold
                lineHeight: 1.0
                color: UIThemes.withOpacity(UIThemes.inactiveText, 0.8)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                objectName: "referralHeaderReward"
                width: (parent.width - 12) * 2 / 5
                textFormat: Text.PlainText
                text: Texts.referralReward
                font.family: UIThemes.caption10Regular.family
                font.pixelSize: UIThemes.caption10Regular.pixelSize
                font.weight: Font.DemiBold
                lineHeight: 1.0
                color: UIThemes.withOpacity(UIThemes.inactiveText, 0.8)
                horizontalAlignment: Text.AlignRight
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        Repeater {
            model: root.state_ === "table" ? root.rows : []
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                objectName: "referralUserRow:" + row.index
                width: parent.width
                height: 51
                radius: 14
                color: UIThemes.textFieldBlack

                Row {
                    x: 13
                    width: parent.width - 26
                    height: parent.height
                    spacing: 12

                    Text {
                        objectName: "referralUserName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: (parent.width - 12) * 3 / 5
                        textFormat: Text.PlainText
                        text: row.modelData.name
                        font: UIThemes.caption12Medium
                        lineHeight: 1.0
                        color: "white"
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "referralUserReward"
                        anchors.verticalCenter: parent.verticalCenter
                        width: (parent.width - 12) * 2 / 5 - 23
                        textFormat: Text.PlainText
                        text: row.modelData.reward
                        font: UIThemes.caption12Semibold
                        lineHeight: 1.0
                        color: "white"
                        horizontalAlignment: Text.AlignRight
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    Item {
        objectName: "referralUsersMore"
        visible: root.isLoadingMore
        width: parent.width
        height: visible ? 12 + 24 + 12 : 0

        LoadingIndicator {
            anchors.centerIn: parent
        }
    }
}
