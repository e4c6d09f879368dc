import QtQuick
import Orlix.App

// The server list's search field: 40 high, the search icon 23 from its left
// edge, the hint "Search". Every edit is reported with the new text.
CustomTextField {
    id: root

    keyText: "searchCountry"
    height: 40
    hintText: Texts.search
    focusOnOpen: false
    prefix: Component {
        Item {
            implicitWidth: 23 + 18 - AppPlatformConfig.inputHorizontalPadding
            implicitHeight: 40
            AssetIcon {
                x: 23 - AppPlatformConfig.inputHorizontalPadding
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                path: "assets/desktop_icons/search.svg"
                color: UIThemes.textFieldHintGrey
            }
        }
    }
}
