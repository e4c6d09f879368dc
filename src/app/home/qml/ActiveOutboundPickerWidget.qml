import QtQuick
import Orlix.App

// The tunnel's outbounds: "Protocol", the refresh icon that measures them
// again (turning while it does), and one chip per outbound.
Item {
    id: root

    property HomeScreenState home: null

    readonly property bool refreshing: root.home !== null && root.home.isRefreshingOutbound

    implicitHeight: 74
    height: 74

    Item {
        id: header
        y: 8
        width: parent.width
        height: 18

        Text {
            objectName: "protocolTitle"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: Texts.protocolTitle
            color: UIThemes.greyLightColor
            font: UIThemes.caption12Bold
        }

        CustomInkWell {
            objectName: "outboundRefresh"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            tapAction: function() { if (root.home) root.home.refreshOutboundPing(); }
            accessibleName: Texts.refreshProtocolsTitle

            AssetIcon {
                id: refreshIcon
                objectName: "outboundRefreshIcon"
                anchors.fill: parent
                path: "assets/icons/refresh.svg"
                color: UIThemes.greyLightColor

                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 700
                    loops: Animation.Infinite
                    running: root.refreshing && WindowExposure.exposed
                    onStopped: refreshIcon.rotation = 0
                }
            }
        }
    }

    SegmentedControlWidget {
        objectName: "outboundChips"
        y: header.y + header.height + 8
        width: parent.width
        items: root.home ? root.home.outboundLabels(root.home.outboundOptions, Texts.localeName) : []
        selectedIndex: root.home ? root.home.selectedOutboundIndex : 0
        changeAction: function(index) { if (root.home) root.home.chooseOutbound(index); }
    }
}
