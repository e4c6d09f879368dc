import QtQuick
import Orlix.App

// A titled part of the ticket form: the title, 5 px, the control.
Column {
    id: root

    property string title
    default property alias control: holder.data

    spacing: 5

    Text {
        objectName: "sectionTitle"
        width: root.width
        textFormat: Text.PlainText
        text: root.title
        font: UIThemes.body14SemiBold
        color: "white"
        wrapMode: Text.WordWrap
    }
    Item {
        id: holder
        width: root.width
        height: childrenRect.height
    }
}
