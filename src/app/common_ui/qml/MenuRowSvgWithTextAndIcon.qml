import QtQuick
import Orlix.App

// A menu row with a gradient icon box, an extra text ("10%") and a trailing
// icon in the secondary icon colour.
CustomCardWidget {
    id: root

    property string iconPath
    property var iconGradient: undefined
    property string trailingIconPath
    property string extraText
    property font extraTextFont: UIThemes.body12Medium
    property color extraTextColor: "white"

    backgroundCardColor: UIThemes.buttonPrimaryBackgroundIcon
    isDisabledCard: false
    leftAssetPath: iconPath
    leftIconGradient: iconGradient
    leftIconWidth: 18
    leftIconHeight: 18
    leftWidgetPaddingRight: 13
    trailing: trailingRow

    // qmllint disable unqualified
    // A Loader makes this component; Qt 6.4 refuses to make a bound one
    // (pragma ComponentBehavior: Bound) there, so qmllint cannot see that
    // `root` is this file's root. The component only reads it.
    Component {
        id: trailingRow
        Row {
            spacing: 16
            Text {
                objectName: "menuRowExtraText"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.extraText.length > 0
                textFormat: Text.PlainText
                text: root.extraText
                font: root.extraTextFont
                color: root.extraTextColor
            }
            CustomInkWell {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.trailingIconPath.length > 0
                implicitWidth: 18
                implicitHeight: 18
                AssetIcon { width: 18; height: 18; path: root.trailingIconPath; color: UIThemes.secondaryIconColor }
            }
        }
    }
    // qmllint enable unqualified
}
