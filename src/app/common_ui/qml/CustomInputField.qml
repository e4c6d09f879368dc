pragma ComponentBehavior: Bound

import QtQuick
import Orlix.App

// The rounded text field: hint, optional prefix, the password eye (only with
// text), and an inline error on a line of its own under the text, at the
// right. A click anywhere in the box puts the cursor in the field; the field
// grows when the wrapped error needs it. A screen reader finds an editable
// text named by `accessibleName` (else the hint) with the error as its
// description.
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
    // Empty takes the hint.
    property string accessibleName
    // The page this field opens with gives it the focus (a form's first
    // field); a search field says false.
    property bool focusOnOpen: true
    // Enter leaves the field unless it says true (a chat's input, ready for
    // the next message).
    property bool keepsFocusOnComplete: false

    property bool obscured: false
    readonly property string eyeIcon: KitRules.passwordEyeIcon(passwordToggle, input.text, obscured)

    Component.onCompleted: obscured = initiallyObscured
    // A form's check failed on this field: the focus the form's submit let
    // go of comes back to where the person was.
    onErrorTextChanged: {
        if (root.errorText.length > 0)
            FocusKeeper.returnAfterError();
    }

    implicitWidth: 300
    implicitHeight: errorText.length > 0 ? Math.max(KitRules.inputHeight, errorLabel.contentHeight + errorGap + 24)
                                         : KitRules.inputHeight
    color: backgroundColor
    radius: AppPlatformConfig.inputRadius

    // Under the error: the space between it and the box's lower edge.
    readonly property real errorGap: 5
    readonly property bool showsError: errorText.length > 0

    // The box around the text line: a press there focuses the field and puts
    // the cursor where it would go on the line.
    MouseArea {
        objectName: "inputBox"
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        // Its control is the text input.
        Accessible.ignored: true
        onPressed: function(mouse) {
            const at = mapToItem(input, mouse.x, mouse.y);
            input.forceActiveFocus(Qt.MouseFocusReason);
            input.cursorPosition = input.positionAt(Math.max(0, Math.min(input.width, at.x)), input.height / 2);
        }
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: root.contentPaddingLeft
        anchors.rightMargin: root.contentPaddingRight
        height: root.showsError ? Math.max(0, root.height - errorLabel.height - root.errorGap) : root.height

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
            width: row.width - prefixLoader.width - suffix.width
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
                readonly property bool takesPageFocus: root.focusOnOpen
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
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: root.accessibleName.length > 0 ? root.accessibleName : root.hintText
                Accessible.description: root.errorText
                onTextEdited: {
                    const action = root.changeAction;
                    if (action)
                        action(text);
                }
                onAccepted: {
                    const action = root.editingCompleteAction;
                    if (action) {
                        // Should what Enter started fail, the focus comes back here.
                        FocusKeeper.noteAction(input);
                        action();
                    }
                    if (!root.keepsFocusOnComplete)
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
                // Named with its field: a page may hold several password fields.
                accessibleName: (root.obscured ? Texts.showPasswordTitle : Texts.hidePasswordTitle)
                                + ", " + input.Accessible.name

                AssetIcon {
                    objectName: "passwordEyeIcon"
                    width: 18
                    height: 18
                    path: root.eyeIcon
                    color: "#FF7C7F90"
                }
            }
        }
    }

    Text {
        id: errorLabel
        objectName: "inputError"
        anchors.right: parent.right
        anchors.rightMargin: root.contentPaddingRight
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.errorGap
        width: Math.min(Math.ceil(implicitWidth), root.width - root.contentPaddingLeft - root.contentPaddingRight)
        visible: root.showsError
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.errorText
        font.family: UIThemes.caption10Regular.family
        font.pixelSize: UIThemes.caption10Regular.pixelSize
        font.weight: Font.Medium
        color: KitRules.fieldErrorColor
        lineHeightMode: Text.FixedHeight
        lineHeight: UIThemes.caption10Regular.pixelSize * 13 / 11
        horizontalAlignment: Text.AlignRight
        Accessible.ignored: true
    }

    FocusRing {
        radius: root.radius
        visible: input.KeyboardFocus.shown
    }
}
