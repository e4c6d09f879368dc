import QtQuick
import Orlix.App

// "Have questions?  Support" at the foot of the sign-in pages.
Item {
    id: root

    property var tapAction: null

    implicitWidth: row.implicitWidth + 2 * AppPlatformConfig.serverListHorizontalPadding
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 30

        Text {
            objectName: "supportQuestion"
            textFormat: Text.PlainText
            text: Texts.haveQuestionTitle
            font: UIThemes.body14Regular
            color: UIThemes.colorWhite(400)
        }

        CustomInkWell {
            objectName: "supportLink"
            tapAction: root.tapAction
            showClickCursor: true
            hoverColor: "transparent"
            Text {
                textFormat: Text.PlainText
                text: Texts.support
                font: UIThemes.body14Regular
                color: UIThemes.colorWhite(900)
            }
        }
    }
}
