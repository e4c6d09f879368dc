import QtQuick
import Orlix.App

// A menu row led by a country flag (or a view of its own).
CustomCardWidget {
    id: root

    property string countryCode
    property string trailingIconPath
    property real widthLeftWidget: 28
    property real heightLeftWidget: 28
    property real borderRadiusLeftWidget: 8

    isDisabledCard: false
    leftBoxWidth: widthLeftWidget
    leftBoxHeight: heightLeftWidget
    leftIconRadius: borderRadiusLeftWidget
    leftWidgetPaddingRight: 9
    leftIconWidget: flag
    trailing: trailingIconPath.length > 0 ? trailingIcon : null

    // qmllint disable unqualified
    // A Loader makes this component; Qt 6.4 refuses to make a bound one
    // (pragma ComponentBehavior: Bound) there, so qmllint cannot see that
    // `root` is this file's root. The component only reads it.
    Component {
        id: flag
        SafeCircleFlag {
            flagPathIcon: root.countryCode
            size: root.widthLeftWidget
        }
    }
    // qmllint enable unqualified

    // qmllint disable unqualified
    Component {
        id: trailingIcon
        CustomInkWell {
            implicitWidth: 20
            implicitHeight: 20
            AssetIcon { width: 20; height: 20; path: root.trailingIconPath }
        }
    }
    // qmllint enable unqualified
}
