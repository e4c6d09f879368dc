pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The referral programme: the partner link, the partner coupons (a "+" makes
// one) and the invited users, whose next page loads near the end of the page.
Item {
    id: root
    objectName: "referralView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property ReferralStore referralStore: root.scope ? root.scope.store("referralStore") as ReferralStore : null

    readonly property bool hasLink: root.referralStore !== null && root.referralStore.hasPartnerLink
    readonly property var couponRows: root.referralStore !== null ? root.referralStore.couponRows : []

    Component.onCompleted: {
        if (root.referralStore !== null)
            root.referralStore.requestFetchInviteUsers();
    }

    Flickable {
        id: page
        objectName: "referralPage"
        anchors.fill: parent
        anchors.topMargin: AppPlatformConfig.panelPaddingTop
        anchors.leftMargin: AppPlatformConfig.panelPaddingLeft
        anchors.rightMargin: AppPlatformConfig.panelPaddingRight
        clip: true
        contentWidth: width
        contentHeight: content.height + 25
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: CustomScrollbarWidget {
            objectName: "referralScrollbar"
        }
        onContentYChanged: {
            if (root.referralStore !== null)
                root.referralStore.reportScroll(page.contentHeight - page.height, page.contentY);
        }

        Column {
            id: content
            width: page.width - 10.5
            spacing: 0

            Column {
                objectName: "partnerLinkSection"
                visible: root.hasLink
                width: parent.width
                spacing: 8

                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Texts.yourPartnerLink
                    font: UIThemes.title16SemiBold
                    color: "white"
                    wrapMode: Text.WordWrap
                }
                ReferralFieldWidget {
                    objectName: "partnerLinkField"
                    width: parent.width
                    shownText: root.referralStore !== null ? root.referralStore.partnerLinkText : ""
                    copiedText: root.referralStore !== null ? root.referralStore.partnerLink : ""
                }
            }
            Item { width: 1; height: root.hasLink ? 20 : 0 }

            Row {
                width: parent.width
                spacing: 10

                Text {
                    id: couponTitle
                    objectName: "couponTitle"
                    width: Math.min(implicitWidth, parent.width - (couponTitleAdd.visible ? 25 : 0))
                    textFormat: Text.PlainText
                    text: Texts.yourPartnerCoupons
                    font: UIThemes.title16SemiBold
                    color: "white"
                    wrapMode: Text.WordWrap
                }
                CustomInkWell {
                    id: couponTitleAdd
                    objectName: "couponTitleAdd"
                    anchors.verticalCenter: couponTitle.verticalCenter
                    visible: root.referralStore !== null && root.referralStore.showsCouponTitleAdd
                    width: 15
                    height: 15
                    tapAction: function() { root.referralStore.requestSetCoupon(); }
                    accessibleName: Texts.addCouponTitle

                    AssetIcon {
                        anchors.fill: parent
                        path: "assets/desktop_icons/plus.svg"
                    }
                }
            }
            Item { width: 1; height: 8 }
            Column {
                objectName: "couponFields"
                width: parent.width
                spacing: 8

                Repeater {
                    model: root.couponRows
                    delegate: ReferralFieldWidget {
                        id: coupon
                        required property var modelData
                        required property int index
                        objectName: "couponField:" + coupon.index
                        width: parent.width
                        shownText: coupon.modelData.code
                        copiedText: coupon.modelData.code
                        addAction: coupon.modelData.hasAdd ? function() { root.referralStore.requestSetCoupon(); } : null
                    }
                }
            }
            Item { width: 1; height: 30 }

            ReferralUsersWidget {
                objectName: "referralUsers"
                width: parent.width
                minimumHeight: page.height - y
                rows: root.referralStore !== null ? root.referralStore.inviteeRows : []
                isLoading: root.referralStore !== null && root.referralStore.isLoadingInviteUsers
                isLoadingMore: root.referralStore !== null && root.referralStore.isLoadingMoreInviteUsers
                hasError: root.referralStore !== null && root.referralStore.hasInviteUsersError
                retryAction: function() { root.referralStore.requestFetchInviteUsers(); }
            }
        }
    }
}
