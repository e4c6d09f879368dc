import QtQuick
import Orlix.App

// One server of the list: its country's flag and name, the VIP picture in
// the VIP section, the speed badge and the heart. The selected server has a
// blue ring; while disabled neither the row nor its heart takes taps.
Item {
    id: root

    property string flagCode
    property string countryName
    property bool isVip: false
    property bool isFavourite: false
    property string speedIcon
    property bool speedEmpty: true
    property bool isSelected: false
    property bool disabled: false
    property var tapAction: null
    property var heartAction: null
    // For screen readers: the row's name (country, VIP, speed) and what the
    // heart does.
    property string accessibleName
    property string heartName

    CustomCardWidget {
        anchors.fill: parent
        backgroundCardColor: "#FF141624"
        borderCardColor: root.isSelected ? "#FF3D83FF" : "transparent"
        isDisabledCard: root.disabled
        tapAction: root.tapAction
        accessibleName: root.accessibleName
        accessibleRole: Accessible.ListItem
        selected: root.isSelected
        title: root.countryName
        leftIconWidget: flag
        trailing: badges
    }

    // qmllint disable unqualified
    // Loaders make these components; Qt 6.4 refuses to make bound ones
    // there, so qmllint cannot see that `root` is this file's root. The
    // components only read it.
    Component {
        id: flag
        SafeCircleFlag {
            flagPathIcon: root.flagCode
            size: 28
        }
    }

    Component {
        id: badges
        Row {
            spacing: 16
            AssetImage {
                objectName: "vipBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.isVip
                width: 20
                height: 12
                fillMode: Image.PreserveAspectFit
                path: "assets/images/private_vpn.png"
            }
            AssetIcon {
                objectName: "speedBadge"
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: 15
                path: root.speedIcon
                color: root.speedEmpty ? "#FF363656" : undefined
            }
            CustomInkWell {
                objectName: "serverHeart"
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 17
                isEnabled: !root.disabled
                tapAction: root.disabled ? null : root.heartAction
                accessibleName: root.heartName
                checkable: true
                checked: root.isFavourite
                accessibleRole: Accessible.CheckBox
                AssetIcon {
                    width: 18
                    height: 17
                    path: root.isFavourite ? "assets/desktop_icons/red_heart.svg" : "assets/desktop_icons/heart.svg"
                }
            }
        }
    }
    // qmllint enable unqualified
}
