import QtQuick
import Orlix.App

// A 12 px white icon and its text, which wraps rather than being cut.
Item {
    id: root

    property string iconPath
    property string text

    implicitHeight: Math.max(12, label.implicitHeight)
    height: implicitHeight

    AssetIcon {
        y: Math.max(0, (label.lineHeightPx - 12) / 2)
        width: 12
        height: 12
        path: root.iconPath
        color: "white"
    }
    Text {
        id: label
        readonly property real lineHeightPx: fontMetrics.height
        objectName: "iconText"
        x: 17
        width: root.width - 17
        textFormat: Text.PlainText
        text: root.text
        font: UIThemes.headline11Medium
        color: "white"
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        FontMetrics {
            id: fontMetrics
            font: label.font
        }
    }
}
