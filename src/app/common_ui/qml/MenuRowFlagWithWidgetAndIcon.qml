import QtQuick
import Orlix.App

// A menu row led by a flag, with a middle view and a trailing icon that has
// a tap of its own.
CustomCardWidget {
    id: root

    property string countryCode
    property string trailingIconPath
    property var trailingTapAction: null
    // What a screen reader says of the trailing icon.
    property string trailingName
    property Component middleRow: null

    backgroundCardColor: UIThemes.buttonPrimaryBackgroundIcon
    leftWidgetPaddingRight: 10
    leftIconWidget: flag
    trailing: trailingRow

    // qmllint disable unqualified
    // A Loader makes this component; Qt 6.4 refuses to make a bound one
    // (pragma ComponentBehavior: Bound) there, so qmllint cannot see that
    // `root` is this file's root. The component only reads it.
    Component {
        id: flag
        SafeCircleFlag {
            flagPathIcon: root.countryCode
            size: 28
        }
    }
    // qmllint enable unqualified

    // qmllint disable unqualified
    Component {
        id: trailingRow
        Row {
            spacing: 20
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.middleRow
            }
            CustomInkWell {
                objectName: "menuRowTrailingTap"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 17
                implicitHeight: 17
                tapAction: root.trailingTapAction
                accessibleName: root.trailingName
                AssetIcon { width: 17; height: 17; path: root.trailingIconPath }
            }
            Item { width: 20 - parent.spacing; height: 1 }
        }
    }
    // qmllint enable unqualified
}
