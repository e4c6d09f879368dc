import QtQuick
import Orlix.App

// The white notice after registration: the e-mail address in blue inside one
// text run, and a framed "Got it" button.
BlurBackgroundWidget {
    id: root

    property string leadingText
    property string email
    property string trailingText
    property var pressAction: null

    // The language decides the separator and whether the address comes first.
    readonly property var leadingParts: KitRules.labelledParts(root.leadingText, Texts.localeName)

    Rectangle {
        objectName: "registrationBox"
        width: 325
        height: column.implicitHeight + 40
        radius: 10
        color: "white"

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 20

            Text {
                objectName: "registrationText"
                width: parent.width
                // The address is user data: escaped before it joins the markup.
                text: KitRules.escapeText(root.leadingParts.before) + "<font color=\"#147AFF\">"
                      + KitRules.escapeText(root.email) + "</font>" + KitRules.escapeText(root.leadingParts.after)
                      + KitRules.escapeText(root.trailingText)
                textFormat: Text.StyledText
                font: UIThemes.body16Regular
                color: UIThemes.textBlack
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            GradientBox {
                anchors.horizontalCenter: parent.horizontalCenter
                // A painted frame at a fractional size loses its right edge.
                width: gotIt.implicitWidth + 2
                height: gotIt.implicitHeight + 2
                radius: 10
                gradient: UIThemes.buttonGradientSecondary

                CustomInkWell {
                    id: gotIt
                    objectName: "registrationGotIt"
                    x: 1
                    y: 1
                    tapAction: root.pressAction
                    radius: 9

                    Rectangle {
                        width: Math.ceil(label.implicitWidth) + 144
                        height: Math.ceil(label.implicitHeight) + 40
                        radius: 9
                        color: "white"
                        Text {
                            id: label
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: Texts.buttonUnderstandTitle
                            font: UIThemes.body14Medium
                            color: UIThemes.textBlack
                        }
                    }
                }
            }
        }
    }
}
