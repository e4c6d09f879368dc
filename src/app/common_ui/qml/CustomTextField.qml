import QtQuick
import Orlix.App

// A never-obscured CustomInputField on the dark button surface; `keyText`
// names it for tests.
CustomInputField {
    property string keyText

    objectName: keyText
    backgroundColor: UIThemes.buttonPrimaryBackgroundIcon
    radius: 10
    initiallyObscured: false
    errorText: ""
    textFont: UIThemes.caption12Medium
    textColor: UIThemes.textFieldHintGrey
}
