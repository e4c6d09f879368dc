import QtQuick
import Orlix.App

// The circular flag of a country code ("DE ", "fr"); any code without a flag
// shows the globe, named "safe_circle_flag_fallback".
Item {
    id: root

    property string flagPathIcon
    property real size: 28

    readonly property string code: KitRules.flagCode(flagPathIcon)
    readonly property bool hasFlag: code.length > 0

    implicitWidth: size
    implicitHeight: size

    Image {
        objectName: "circleFlag"
        anchors.fill: parent
        visible: root.hasFlag
        source: root.hasFlag ? KitRules.flagImage(root.code) : ""
        sourceSize.width: root.size
        sourceSize.height: root.size
        smooth: true
        // Drawn off the GUI thread: a list of countries must not stall it.
        asynchronous: true
    }

    AssetIcon {
        objectName: KitRules.flagFallbackKey
        anchors.fill: parent
        visible: !root.hasFlag
        path: root.hasFlag ? "" : KitRules.flagFallbackIcon
    }
}
