import QtQuick
import Orlix.App

// A text link of the sign-in pages: its title over one tap target at least
// 45 high. A long title wraps rather than being cut.
CustomInkWell {
    id: root

    property string title
    property font textFont: UIThemes.caption12Medium
    property color textColor: UIThemes.colorWhite(400)
    property int alignment: Text.AlignHCenter
    property bool underlined: false

    implicitWidth: Math.ceil(label.implicitWidth)
    implicitHeight: Math.max(45, label.implicitHeight)
    hoverColor: "transparent"
    showClickCursor: true

    Text {
        id: label
        objectName: "authLinkText"
        width: root.width
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: root.title
        font.family: root.textFont.family
        font.pixelSize: root.textFont.pixelSize
        font.weight: root.textFont.weight
        font.underline: root.underlined
        color: root.textColor
        horizontalAlignment: root.alignment
        wrapMode: Text.WordWrap
        lineHeightMode: Text.FixedHeight
        lineHeight: 15
    }
}
