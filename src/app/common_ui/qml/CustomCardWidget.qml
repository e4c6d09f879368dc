import QtQuick
import Orlix.App

// The rounded card every list row is drawn with: an optional 1 px ring, the
// left part, the title and a trailing view. A disabled card lies under a 60 %
// layer that takes every tap.
Item {
    id: root

    property var tapAction: null
    // For screen readers; empty takes the texts shown.
    property string accessibleName
    property int accessibleRole: Accessible.Button
    property bool selected: false
    // The page this card opens with gives it the focus (a list's current row).
    property bool takesPageFocus: false
    property bool isDisabledCard: false
    property real radius: KitRules.cardRadius
    // Left undefined: no ring.
    property var borderCardColor: undefined
    property var backgroundCardColor: undefined
    property real paddingLeft: 12
    property real paddingTop: 12
    property real paddingRight: 12
    property real paddingBottom: 12

    // The left part: a view of its own, else the icon box.
    property Component leftIconWidget: null
    property real leftBoxWidth: 28
    property real leftBoxHeight: 28
    property real leftIconWidth: 18
    property real leftIconHeight: 18
    property var leftIconGradient: undefined
    property real leftIconRadius: 8
    property string leftAssetPath
    property real leftWidgetPaddingRight: 10

    property string title
    property font titleFont: UIThemes.headline12Medium
    property color titleColor: "white"

    property Component trailing: null

    readonly property bool hasBorder: borderCardColor !== undefined && borderCardColor !== null
    readonly property real ring: hasBorder ? 1 : 0

    implicitWidth: 300
    implicitHeight: content.implicitHeight + paddingTop + paddingBottom + 2 * ring

    Rectangle {
        objectName: "cardRing"
        anchors.fill: parent
        visible: root.hasBorder
        radius: root.radius
        color: root.hasBorder ? root.borderCardColor : "transparent"
    }

    CustomInkWell {
        id: well
        objectName: "cardInkWell"
        anchors.fill: parent
        anchors.margins: root.ring
        kind: CustomInkWellType.InkWell
        radius: root.radius
        isEnabled: !root.isDisabledCard
        tapAction: root.isDisabledCard ? null : root.tapAction
        accessibleName: root.accessibleName
        accessibleRole: root.accessibleRole
        selected: root.selected
        takesPageFocus: root.takesPageFocus

        Rectangle {
            objectName: "cardBody"
            anchors.fill: parent
            radius: root.radius
            color: root.backgroundCardColor !== undefined && root.backgroundCardColor !== null
                   ? root.backgroundCardColor : "transparent"
            border.width: 1
            border.color: root.hasBorder ? root.borderCardColor : "transparent"

            Row {
                id: content
                x: root.paddingLeft
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - root.paddingLeft - root.paddingRight

                Item {
                    id: left
                    width: leftLoader.width + root.leftWidgetPaddingRight
                    height: leftLoader.height
                    anchors.verticalCenter: parent.verticalCenter

                    Loader {
                        id: leftLoader
                        objectName: "cardLeft"
                        sourceComponent: root.leftIconWidget !== null ? root.leftIconWidget : iconBox
                    }
                }

                Text {
                    objectName: "cardTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: content.width - left.width - trailingLoader.width
                    textFormat: Text.PlainText
                    text: root.title
                    font: root.titleFont
                    color: root.titleColor
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Loader {
                    id: trailingLoader
                    objectName: "cardTrailing"
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: root.trailing
                    width: implicitWidth
                    height: implicitHeight
                }
            }
        }
    }

    // qmllint disable unqualified
    // A Loader makes this component; Qt 6.4 refuses to make a bound one
    // (pragma ComponentBehavior: Bound) there, so qmllint cannot see that
    // `root` is this file's root. The component only reads it.
    Component {
        id: iconBox
        GradientBox {
            objectName: "cardIconBox"
            width: root.leftBoxWidth
            height: root.leftBoxHeight
            radius: root.leftIconRadius
            // A path that is not a vector asset gives an empty box: no tile,
            // no picture, only the space.
            readonly property bool vector: KitRules.isVectorAsset(root.leftAssetPath)
            gradient: vector ? root.leftIconGradient : undefined
            AssetIcon {
                anchors.centerIn: parent
                visible: parent.vector
                width: root.leftIconWidth
                height: root.leftIconHeight
                path: visible ? root.leftAssetPath : ""
            }
        }
    }
    // qmllint enable unqualified

    Rectangle {
        objectName: "cardDisabledLayer"
        anchors.fill: parent
        visible: root.isDisabledCard
        radius: root.radius
        color: root.backgroundCardColor !== undefined && root.backgroundCardColor !== null
               ? root.backgroundCardColor : UIThemes.dividerColor
        opacity: KitRules.disabledCardOpacity

        MouseArea {
            anchors.fill: parent
            enabled: root.isDisabledCard
            acceptedButtons: Qt.AllButtons
            // A barrier over the card, which stays published as disabled.
            Accessible.ignored: true
        }
    }
}
