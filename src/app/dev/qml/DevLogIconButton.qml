import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// A header button of the log screens, with its tooltip on hover.
IconButtonWidget {
    id: root

    property string tooltip

    boxSize: 36
    radius: 8
    backgroundColor: UIThemes.buttonPrimaryBackgroundIcon
    iconSize: 18
    iconColor: "white"
    accessibleName: root.tooltip

    ToolTip.visible: root.hovered && root.tooltip.length > 0
    ToolTip.text: root.tooltip
}
