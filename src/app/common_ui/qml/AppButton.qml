import QtQuick
import Orlix.App

// The gradient button. Taps count only with a press action and a type other
// than Loading and Disable; a given gradient replaces the type's.
CustomInkWell {
    id: root

    property string text
    property int type: ButtonType.Primary
    property var pressAction: null
    // A gradient map (UIThemes.buttonGradient…); undefined keeps the type's.
    property var gradient: undefined
    property font textFont: UIThemes.caption12Semibold
    property color textColor: "white"
    property real lineHeight: 15

    readonly property bool buttonEnabled: KitRules.buttonEnabled(type, pressAction !== null)
    readonly property var background: KitRules.buttonBackground(type, gradient)

    accessibleName: text
    implicitWidth: 200
    implicitHeight: AppPlatformConfig.buttonHeight
    radius: AppPlatformConfig.buttonRadius
    kind: CustomInkWellType.GestureDetector
    isEnabled: buttonEnabled
    tapAction: buttonEnabled ? pressAction : null

    GradientBox {
        objectName: "buttonBackground"
        anchors.fill: parent
        radius: root.radius
        gradient: root.background.gradient
        color: root.background.color
    }

    LoadingIndicator {
        objectName: "buttonSpinner"
        anchors.centerIn: parent
        visible: root.type === ButtonType.Loading
        color: "white"
    }

    Text {
        objectName: "buttonText"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        visible: root.type !== ButtonType.Loading
        textFormat: Text.PlainText
        text: root.text
        font: root.textFont
        color: root.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 6
        lineHeightMode: Text.FixedHeight
        lineHeight: root.lineHeight
    }
}
