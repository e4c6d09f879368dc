import QtQuick
import Orlix.App

// The selected server's card: its flag (or the globe for the automatic
// server) and title, and while the tunnel is up the outbound picker under it.
// Without the picker an empty box keeps the screen's height.
Column {
    id: root

    property HomeScreenState home: null

    readonly property bool outboundShown: root.home !== null && root.home.showsOutbound

    Rectangle {
        x: 14
        width: root.width - 28
        height: row.height + (root.outboundShown ? 1 + picker.height : 0)
        radius: 14
        color: UIThemes.buttonPrimaryBackgroundIcon
        clip: true

        MenuRowFlagWithIcon {
            id: row
            objectName: "serverCardRow"
            width: parent.width
            radius: 14
            backgroundCardColor: "transparent"
            // The globe stands for the automatic server while no country shows.
            countryCode: root.home && !root.home.cardShowsGlobe ? root.home.cardFlagCode : ""
            title: root.home ? root.home.cardTitle(root.home.cardIsAuto, root.home.cardCountryName, Texts.localeName)
                             : ""
        }

        Rectangle {
            objectName: "serverCardDivider"
            y: row.height
            width: parent.width
            height: 1
            visible: root.outboundShown
            color: "black"
        }

        ActiveOutboundPickerWidget {
            id: picker
            objectName: "outboundPicker"
            y: row.height + 1
            x: 12
            width: parent.width - 24
            visible: root.outboundShown
            home: root.home
        }
    }

    Item {
        width: 1
        height: 74
        visible: !root.outboundShown
    }
}
