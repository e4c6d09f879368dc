import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// The new-ticket form: subject, priority, department and message, then "Send".
AppScaffold {
    id: root
    objectName: "createTicketView"

    readonly property ShellScope scope: AppRoot.router ? AppRoot.router.mainScope : null
    property SupportStore store: root.scope ? root.scope.store("supportStore") as SupportStore : null

    title: Texts.newTicket
    backAction: function() { root.store.back(); }

    SupportPresenter {
        id: presenter
        store: root.store
        language: Texts.localeName
    }

    Flickable {
        id: page
        objectName: "ticketForm"
        anchors.fill: parent
        clip: true
        contentHeight: Math.max(height, form.implicitHeight + 20 + send.height + 25)
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: form
            width: page.width
            spacing: 10

            TicketFormSection {
                width: form.width
                title: Texts.subject
                CustomTextField {
                    keyText: "ticketSubject"
                    width: form.width
                    height: 40
                    textFont: UIThemes.headline11Medium
                    textColor: "white"
                    text: root.store ? root.store.ticketSubjectText : ""
                    changeAction: function(text) { root.store.ticketSubjectText = text; }
                    accessibleName: Texts.subject
                }
            }
            TicketFormSection {
                width: form.width
                title: Texts.priority
                TicketSelectionBox {
                    objectName: "priorityBox"
                    width: form.width
                    text: presenter.priorityText
                    chosen: presenter.priorityChosen
                    tapAction: function() { root.store.openOption("PriorityFeedback"); }
                }
            }
            TicketFormSection {
                width: form.width
                title: Texts.department
                TicketSelectionBox {
                    objectName: "departmentBox"
                    width: form.width
                    text: presenter.departmentText
                    chosen: presenter.departmentChosen
                    tapAction: function() { root.store.openOption("SupportDepartmentType"); }
                }
            }
            TicketFormSection {
                width: form.width
                title: Texts.message
                Rectangle {
                    width: form.width
                    height: 140
                    radius: 10
                    color: UIThemes.buttonPrimaryBackgroundIcon
                    ScrollView {
                        id: messageScroll
                        anchors.fill: parent
                        anchors.margins: 10
                        ScrollBar.vertical: CustomScrollbarWidget {}
                        TextArea {
                            id: message
                            objectName: "ticketMessage"
                            textFormat: TextEdit.PlainText
                            text: root.store ? root.store.ticketText : ""
                            font: UIThemes.headline11Medium
                            color: "white"
                            wrapMode: TextEdit.Wrap
                            background: null
                            padding: 0
                            rightPadding: 8
                            onTextChanged: if (root.store && root.store.ticketText !== text) root.store.ticketText = text
                            Accessible.name: Texts.message
                            // Enter starts a new line of the message; Ctrl+Enter sends the form.
                            Keys.onPressed: function(event) {
                                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                        && (event.modifiers & Qt.ControlModifier)) {
                                    send.activate();
                                    event.accepted = true;
                                }
                            }
                        }
                    }
                }
            }
        }

        AppButton {
            id: send
            objectName: "sendTicket"
            anchors.horizontalCenter: parent.horizontalCenter
            y: page.contentHeight - height - 25
            width: Math.min(300, page.width)
            height: 55
            type: ButtonType.Blue
            text: Texts.send
            pressAction: function() { root.store.submitTicketForm(); }
        }
    }
}
