import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orlix.App

// The house alert. isBlur: inline over a translucent backdrop, filling its
// parent; otherwise a modal dialog (call open()).
Item {
    id: root

    property bool isBlur: true
    property string title
    property string message
    property var dialogWidth: undefined
    property real paddingLeft: 20
    property real paddingRight: 20
    property real paddingTop: 18
    property real paddingBottom: 18
    property var okAction: null
    property var cancelAction: null
    property var okText: undefined
    property var cancelText: undefined
    property var okAlignment: undefined
    property var cancelAlignment: undefined
    property var okRightPadding: undefined
    property var cancelLeftPadding: undefined
    property real actionsTopPadding: 20
    property bool singleAction: false
    property color okColor: UIThemes.blueText
    readonly property alias box: alertBox

    // A click beside the inline form's box.
    signal backdropClicked()

    function open() { modal.open(); }
    function close() { modal.close(); }

    anchors.fill: parent
    Component.onDestruction: modal.close()

    AlertBox {
        id: alertBox
        objectName: "alertBox"
        boxWidth: root.dialogWidth !== undefined ? root.dialogWidth
                                                : (AppPlatformConfig.isDesktop ? KitRules.alertWidth : root.width - 40)
        title: root.title
        message: root.message
        paddingLeft: root.paddingLeft
        paddingRight: root.paddingRight
        paddingTop: root.paddingTop
        paddingBottom: root.paddingBottom
        okAction: root.okAction
        cancelAction: root.cancelAction
        okText: root.okText
        cancelText: root.cancelText
        okAlignment: root.okAlignment
        cancelAlignment: root.cancelAlignment
        okRightPadding: root.okRightPadding
        cancelLeftPadding: root.cancelLeftPadding
        actionsTopPadding: root.actionsTopPadding
        singleAction: root.singleAction
        okColor: root.okColor
    }

    // Inline in the backdrop, or inside the modal popup.
    Binding { target: alertBox; property: "parent"; value: holder; when: root.isBlur }
    Binding { target: alertBox; property: "parent"; value: modal.contentItem; when: !root.isBlur }

    BlurBackgroundWidget {
        id: backdrop
        objectName: "alertBackdrop"
        visible: root.isBlur
        // Escape answers "no" where there is a no; else it is a click beside.
        escapeAction: root.cancelAction
        onBackdropClicked: root.backdropClicked()
        Item {
            id: holder
            width: alertBox.width
            height: alertBox.height
        }
    }

    // Its frame stays nameless for screen readers (Qt 6.4 attaches no
    // Accessible to a Popup); the alert box inside is the named dialog.
    Popup {
        id: modal
        modal: true
        padding: 0
        // Qt's own dim lightens and greys the window; the kit's darkens it.
        T.Overlay.modal: Rectangle {
            objectName: "alertModalDim"
            color: UIThemes.modalBarrierColor
        }
        background: null
        anchors.centerIn: parent
        contentItem: Item {
            implicitWidth: alertBox.width
            implicitHeight: alertBox.height
        }
    }
}
