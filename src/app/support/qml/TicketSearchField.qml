import QtQuick
import Orlix.App

// The ticket search: 40 px, the search icon before the text.
CustomTextField {
    keyText: "searchTicket"
    height: 40
    hintText: Texts.search
    focusOnOpen: false
    prefix: Component {
        Item {
            implicitWidth: 30
            AssetIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                path: "assets/desktop_icons/search.svg"
                color: UIThemes.textFieldHintGrey
            }
        }
    }
}
