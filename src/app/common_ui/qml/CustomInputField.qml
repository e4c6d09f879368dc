pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// The rounded text field: hint, optional prefix, the password eye (only with
// text), and an inline error at the right of the same row. The error takes
// the width it needs up to half the row and wraps; the field grows when the
// wrapped error needs it.
Rectangle {
    id: root

    property alias text: input.text
    property alias input: input
    property string hintText
    // Read once, when the field is made.
    property bool initiallyObscured: false
    property var editingCompleteAction: null
    property string errorText
    property bool passwordToggle: false
    property Component prefix: null
    property color backgroundColor: UIThemes.textFieldBlack
    property font textFont: UIThemes.caption12Medium
    property color textColor: "white"
    property font hintFont: textFont
    property color hintColor: UIThemes.textFieldHintGrey
    property real contentPaddingLeft: AppPlatformConfig.inputHorizontalPadding
    property real contentPaddingRight: AppPlatformConfig.inputHorizontalPadding
    property var validator: null
    property var changeAction: null

    property bool obscured: false
    readonly property string eyeIcon: KitRules.passwordEyeIcon(passwordToggle, input.text, obscured)

    Component.onCompleted: obscured = initiallyObscured

    implicitWidth: 300
    implicitHeight: errorText.length > 0 ? Math.max(KitRules.inputHeight, errorLabel.contentHeight + 16)
                                         : KitRules.inputHeight
    color: backgroundColor
    radius: AppPlatformConfig.inputRadius

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: root.contentPaddingLeft
        anchors.rightMargin: root.contentPaddingRight

        Loader {
            id: prefixLoader
            objectName: "inputPrefix"
            active: root.prefix !== null
            sourceComponent: root.prefix
            width: active ? Math.max(30, implicitWidth) : 0
            height: parent.height
        }

        Item {
            id: field
            width: row.width - prefixLoader.width - suffix.width - errorBlock.width
            height: parent.height

            Text {
                objectName: "inputHint"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                visible: input.text.length === 0
                textFormat: Text.PlainText
                text: root.hintText
                font: root.hintFont
                color: root.hintColor
                elide: Text.ElideRight
            }

            TextInput {
                id: input
                objectName: "inputText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                font: root.obscured ? UIThemes.withMaskFallback(root.textFont) : root.textFont
                color: root.textColor
                selectionColor: UIThemes.withOpacity(UIThemes.textFieldHintGrey, 0.3)
                selectedTextColor: "white"
                clip: true
                cursorDelegate: Rectangle {
                    objectName: "inputCursor"
                    width: 2
                    color: UIThemes.cursorColor
                    visible: input.cursorVisible
                    // Blinks only while the field has the focus and the window is seen.
                    SequentialAnimation on opacity {
                        objectName: "inputCursorBlink"
                        running: input.cursorVisible && WindowExposure.exposed
                        loops: Animation.Infinite
                        PropertyAction { value: 1 }
                        PauseAnimation { duration: 500 }
                        PropertyAction { value: 0 }
                        PauseAnimation { duration: 500 }
                    }
                }
                echoMode: root.obscured ? TextInput.Password : TextInput.Normal
                passwordCharacter: "⦁"
                passwordMaskDelay: 0
                // Passwords stay out of input-method learning.
                inputMethodHints: root.obscured ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText)
                                                : Qt.ImhNone
                validator: root.validator
                onTextEdited: {
                    const action = root.changeAction;
                    if (action)
                        action(text);
                }
                onAccepted: {
                    const action = root.editingCompleteAction;
                    if (action)
                        action();
                    input.focus = false;
                }
            }
        }

        Item {
            id: suffix
            width: root.eyeIcon.length > 0 ? 18 + 20 : 0
            height: parent.height

            CustomInkWell {
                objectName: "passwordEye"
                visible: root.eyeIcon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                tapAction: function() { root.obscured = !root.obscured; }
                hoverColor: "transparent"

                AssetIcon {
                    objectName: "passwordEyeIcon"
                    width: 18
                    height: 18
                    path: root.eyeIcon
                    color: "#FF7C7F90"
                }
            }
        }

        Item {
            id: errorBlock
            readonly property real textWidth: Math.min(Math.ceil(errorLabel.implicitWidth), row.width / 2)
            width: root.errorText.length > 0 ? textWidth + 24 : 0
            height: parent.height
            visible: root.errorText.length > 0

            Text {
                id: errorLabel
                objectName: "inputError"
                anchors.verticalCenter: parent.verticalCenter
                width: errorBlock.textWidth
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: root.errorText
                font.family: UIThemes.caption10Regular.family
                font.pixelSize: UIThemes.caption10Regular.pixelSize
                font.weight: Font.Medium
                color: UIThemes.withOpacity(UIThemes.redDarkColor, 0.5)
                lineHeightMode: Text.FixedHeight
                lineHeight: UIThemes.caption10Regular.pixelSize * 13 / 11
                horizontalAlignment: Text.AlignRight
            }
        }
    }
}
