import QtQuick
import Orlix.App

// A menu row: icon box, title, and a 20 × 20 trailing icon (or its space).
CustomCardWidget {
    id: root

    property string iconPath
    property string trailingIconPath
    property real leftIconSize: 18
    property bool reserveRightIconSpace: false

    backgroundCardColor: UIThemes.buttonPrimaryBackgroundIcon
    leftAssetPath: iconPath
    leftIconWidth: leftIconSize
    leftIconHeight: leftIconSize
    leftWidgetPaddingRight: 10
    trailing: trailingIconPath.length > 0 || reserveRightIconSpace ? trailingBox : null

    // qmllint disable unqualified
    // A Loader makes this component; Qt 6.4 refuses to make a bound one
    // (pragma ComponentBehavior: Bound) there, so qmllint cannot see that
    // `root` is this file's root. The component only reads it.
    Component {
        id: trailingBox
        Item {
            objectName: "menuRowTrailingBox"
            implicitWidth: 20 + 8
            implicitHeight: 20
            CustomInkWell {
                width: 20
                height: 20
                AssetIcon {
                    visible: root.trailingIconPath.length > 0
                    width: 20
                    height: 20
                    path: root.trailingIconPath
                }
            }
        }
    }
    // qmllint enable unqualified
}
