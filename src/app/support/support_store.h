#pragma once

#include "app/services/support/support_options.h"
#include "domain/entity/support_model.h"
#include "shared/async/pending_work.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class AppNavigationService;
class Scheduler;
class SupportService;
class TextLookup;

// The support screens' state: the tickets and the open chat mirrored from
// the service, the search field with its debounce, the new-ticket form and
// the chat input. One per main shell.
class SupportStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")
    Q_PROPERTY(bool isLoadingMessagesTicket READ isLoadingMessagesTicket NOTIFY isLoadingMessagesTicketChanged BINDABLE
                   bindableIsLoadingMessagesTicket)
    Q_PROPERTY(
        bool isLoadingTickets READ isLoadingTickets NOTIFY isLoadingTicketsChanged BINDABLE bindableIsLoadingTickets)
    Q_PROPERTY(
        bool isSendingMessage READ isSendingMessage NOTIFY isSendingMessageChanged BINDABLE bindableIsSendingMessage)
    Q_PROPERTY(QString searchTicketText READ searchTicketText WRITE setSearchTicketText NOTIFY searchTicketTextChanged
                   BINDABLE bindableSearchTicketText)
    Q_PROPERTY(QString ticketSubjectText READ ticketSubjectText WRITE setTicketSubjectText NOTIFY
                   ticketSubjectTextChanged BINDABLE bindableTicketSubjectText)
    Q_PROPERTY(QString errorMessageTicketSubject READ errorMessageTicketSubject NOTIFY errorMessageTicketSubjectChanged
                   BINDABLE bindableErrorMessageTicketSubject)
    Q_PROPERTY(
        QString ticketText READ ticketText WRITE setTicketText NOTIFY ticketTextChanged BINDABLE bindableTicketText)
    Q_PROPERTY(QString errorMessageTicketText READ errorMessageTicketText NOTIFY errorMessageTicketTextChanged BINDABLE
                   bindableErrorMessageTicketText)
    Q_PROPERTY(int selectedDepartment READ selectedDepartmentId NOTIFY selectedDepartmentChanged)
    Q_PROPERTY(int selectedPriority READ selectedPriorityId NOTIFY selectedPriorityChanged)

public:
    // The chat list's move to its newest message after a sent one.
    static constexpr int kChatScrollDurationMs = 200;
    // The search waits this long after the last keystroke; so does a refresh.
    static constexpr std::chrono::milliseconds kSearchDelay{1000};

    struct Dependencies {
        std::shared_ptr<SupportService> service;
        std::shared_ptr<AppNavigationService> navigation;
        std::shared_ptr<TextLookup> texts;
        Scheduler *scheduler = nullptr;
    };

    explicit SupportStore(Dependencies dependencies, QObject *parent = nullptr);

    bool isLoadingMessagesTicket() const { return isLoadingMessagesTicket_; }
    bool isLoadingTickets() const { return isLoadingTickets_; }
    bool isSendingMessage() const { return isSendingMessage_; }
    QString searchTicketText() const { return searchTicketText_; }
    QString ticketSubjectText() const { return ticketSubjectText_; }
    QString errorMessageTicketSubject() const { return errorMessageTicketSubject_; }
    QString ticketText() const { return ticketText_; }
    QString errorMessageTicketText() const { return errorMessageTicketText_; }
    QBindable<bool> bindableIsLoadingMessagesTicket() { return &isLoadingMessagesTicket_; }
    QBindable<bool> bindableIsLoadingTickets() { return &isLoadingTickets_; }
    QBindable<bool> bindableIsSendingMessage() { return &isSendingMessage_; }
    QBindable<QString> bindableSearchTicketText() { return &searchTicketText_; }
    QBindable<QString> bindableTicketSubjectText() { return &ticketSubjectText_; }
    QBindable<QString> bindableErrorMessageTicketSubject() { return &errorMessageTicketSubject_; }
    QBindable<QString> bindableTicketText() { return &ticketText_; }
    QBindable<QString> bindableErrorMessageTicketText() { return &errorMessageTicketText_; }

    const QProperty<QList<TicketModel>> &ticketsList() const { return ticketsList_; }
    const QProperty<QList<MessageModel>> &messageTicketList() const { return messageTicketList_; }
    const QProperty<TicketModel> &selectedTicket() const { return selectedTicket_; }
    SupportDepartmentType selectedDepartment() const { return selectedDepartment_; }
    PriorityFeedback selectedPriority() const { return selectedPriority_; }
    int selectedDepartmentId() const { return int(supportOptionId(selectedDepartment_.value())); }
    int selectedPriorityId() const { return int(supportOptionId(selectedPriority_.value())); }

    // The fields: each edit takes the text and clears the field's error.
    void setSearchTicketText(const QString &text);
    void setTicketSubjectText(const QString &text);
    void setTicketText(const QString &text);

    // Pull to refresh: a short wait, then the list for the current search.
    QCoro::Task<> refreshTickets();
    // The search field's change: the list for `text` once no newer text came
    // within the wait.
    QCoro::Task<> handleTaskSearch(QString text);
    void openCreateTicket();
    void changeSelectedDepartment(SupportDepartmentType department);
    void changeSelectedPriority(PriorityFeedback priority);
    // Files the form's ticket; on success closes the form and calls onSuccess.
    QCoro::Task<> createTicket(std::function<void()> onSuccess);
    // Opens the ticket's chat when its details load, then its messages.
    QCoro::Task<> openDetailsTicket(TicketModel ticket);
    // Sends the chat input; on success clears it and asks the chat list to
    // move to the newest message.
    QCoro::Task<> sendMessage();
    void clearTicketForm();

    // The same for the screens, which do not wait; the pull band holds until
    // the answer's `done`.
    Q_INVOKABLE orlix::PendingWork *requestRefreshTickets();
    Q_INVOKABLE void requestSearch(const QString &text);
    Q_INVOKABLE void requestOpenCreateTicket() { openCreateTicket(); }
    // Ids as the option screen has them, 1 to 4; anything else is ignored.
    Q_INVOKABLE void changeSelectedDepartmentId(int id);
    Q_INVOKABLE void changeSelectedPriorityId(int id);
    Q_INVOKABLE void requestCreateTicket();
    Q_INVOKABLE void requestOpenDetailsTicket(int index);
    Q_INVOKABLE void requestSendMessage();
    // The form's send button: the ticket is filed when every field is filled
    // (subject, text, department, priority, checked in that order); else an
    // error snack bar says so and nothing is sent.
    Q_INVOKABLE void submitTicketForm();
    // The form's priority or department box: the option page for that
    // enumeration ("PriorityFeedback" or "SupportDepartmentType").
    Q_INVOKABLE void openOption(const QString &typeOption);
    // Any support page's back arrow.
    Q_INVOKABLE void back();

Q_SIGNALS:
    void isLoadingMessagesTicketChanged();
    void isLoadingTicketsChanged();
    void isSendingMessageChanged();
    void searchTicketTextChanged();
    void ticketSubjectTextChanged();
    void errorMessageTicketSubjectChanged();
    void ticketTextChanged();
    void errorMessageTicketTextChanged();
    void selectedDepartmentChanged();
    void selectedPriorityChanged();
    // The chat list animates to `offset` in `durationMs` with an ease-in curve.
    void chatScrollRequested(qreal offset, int durationMs);
    // A ticket was filed from requestCreateTicket (the shell shows its notice).
    void ticketCreated();
    void ticketsListChanged();
    void messageTicketListChanged();
    void selectedTicketChanged();

private:
    // The list after the wait: for the current search text, or for
    // `searchText` unless a newer text replaced it meanwhile.
    QCoro::Task<> loadTicketsAfterWait(std::optional<QString> searchText);
    void clearChat();
    void clearChatInput();

    Dependencies dependencies_;

    Q_OBJECT_BINDABLE_PROPERTY(SupportStore, bool, isLoadingMessagesTicket_,
                               &SupportStore::isLoadingMessagesTicketChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SupportStore, bool, isLoadingTickets_, false,
                                         &SupportStore::isLoadingTicketsChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SupportStore, bool, isSendingMessage_, false,
                                         &SupportStore::isSendingMessageChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SupportStore, QString, searchTicketText_, &SupportStore::searchTicketTextChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SupportStore, QString, ticketSubjectText_, &SupportStore::ticketSubjectTextChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SupportStore, QString, errorMessageTicketSubject_,
                               &SupportStore::errorMessageTicketSubjectChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SupportStore, QString, ticketText_, &SupportStore::ticketTextChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SupportStore, QString, errorMessageTicketText_,
                               &SupportStore::errorMessageTicketTextChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SupportStore, SupportDepartmentType, selectedDepartment_,
                                         SupportDepartmentType::empty, &SupportStore::selectedDepartmentChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SupportStore, PriorityFeedback, selectedPriority_, PriorityFeedback::empty,
                                         &SupportStore::selectedPriorityChanged)
    QProperty<QList<TicketModel>> ticketsList_;
    QProperty<QList<MessageModel>> messageTicketList_;
    QProperty<TicketModel> selectedTicket_;
    QPropertyNotifier ticketsNotifier_;
    QPropertyNotifier messagesNotifier_;
    QPropertyNotifier selectedTicketNotifier_;
};

} // namespace orlix
