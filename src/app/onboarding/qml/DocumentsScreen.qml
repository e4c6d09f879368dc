import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// "/agreement": the terms of use, or the privacy policy for the key
// "private-policy", as the catalogue holds them, under the logo, with the way
// back. The document shows no pictures and loads nothing; its https links
// open in the browser.
MainScaffold {
    id: page
    objectName: "documentsScreen"

    // The route's extras, read when the page is made (it is the top one then).
    property string title
    property string contentKey: "terms"

    Component.onCompleted: {
        const pages = AppRoot.router ? AppRoot.router.pages : [];
        const extra = pages.length > 0 ? pages[pages.length - 1].extra : undefined;
        if (extra !== undefined && extra !== null && typeof extra === "object") {
            page.title = extra.title !== undefined ? extra.title : "";
            page.contentKey = extra.contentKey !== undefined ? extra.contentKey : "terms";
        }
    }

    DocumentContent {
        id: content
        contentKey: page.contentKey
        linkColor: UIThemes.blueText
    }

    LogoWithNameWidget {
        id: logo
        y: 42
        anchors.horizontalCenter: parent.horizontalCenter
    }

    Flickable {
        id: scroller
        objectName: "documentScroller"
        anchors.top: logo.bottom
        anchors.topMargin: 23
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        contentWidth: width
        contentHeight: column.implicitHeight + 10
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: CustomScrollbarWidget {}

        Column {
            id: column
            x: 115
            y: 10
            width: scroller.width - 115 - 94

            Text {
                objectName: "documentTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: page.title
                font: UIThemes.headline19Medium
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            Item { width: 1; height: 20 }

            // Until the document is there, lines shimmer in its place.
            ShimmerWidgetList {
                objectName: "documentLoading"
                width: parent.width
                visible: content.preparing
                count: 24
                itemHeight: 20
                radius: 4
                spacing: 12
            }

            Text {
                id: documentText
                objectName: "documentText"
                visible: !content.preparing
                width: parent.width
                text: content.html
                textFormat: Text.RichText
                font: UIThemes.headline11Medium
                color: "white"
                wrapMode: Text.WordWrap
                onLinkActivated: function(link) { content.openLink(link); }
                LinkTargets {
                    text: documentText.text
                    linkAction: function(link) { content.openLink(link); }
                }

                HoverHandler {
                    cursorShape: documentText.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }

            Item { width: 1; height: 16 }

            AppButton {
                objectName: "documentBack"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 300
                text: Texts.back
                type: ButtonType.Blue
                pressAction: function() { AppRoot.router.pop(); }
            }

            Item { width: 1; height: 35 }
        }
    }
}
