/*
 * Holds the state of the support screens and runs their requests against SupportService. The
 * ticket list, the messages and the message-loading flag are bindings onto the service's
 * properties, so fetched tickets and messages reach the store through them and not as return
 * values. The screens' calls spawn coroutines that copy the shared pointers they need before
 * suspending and check a QPointer before touching the store again. The new-ticket form and the
 * chat input share ticketText_ and its error text, so the callbacks handed to the navigation clear
 * them for the next page.
 */
#include "app/support/support_store.h"

#include "app/navigation/app_navigation_service.h"
#include "app/navigation/remote_error_snack_bar.h"
#include "app/router/router.h"
#include "app/services/support/support_service.h"
#include "app/services/support/ticket_form.h"
#include "shared/async/scheduler.h"
#include "shared/async/spawn.h"
#include "shared/json/json.h"
#include "shared/state/action_guard.h"

#include <QPointer>

namespace orlix {

namespace {

// The handler owns its navigation and texts through shared pointers, so it still works when a
// request fails after the store is gone.
NetworkRequestHandler::OnError snackBarOnError(std::shared_ptr<AppNavigationService> navigation,
                                               std::shared_ptr<TextLookup> texts, TextKey fallback)
{
    return [navigation, texts, fallback](const RemoteException &failure) {
        showRemoteErrorSnackBar(*navigation, *texts, failure, fallback);
    };
}

// Built outside the coroutines: g++ 12 cannot brace-initialise inside one.
Json ticketBody(const QString &subject, const QString &text, PriorityFeedback priority,
                SupportDepartmentType department)
{
    Json body = Json::object();
    body["name"] = subject.toStdString();
    body["text"] = text.toStdString();
    body["priority"] = supportOptionId(priority);
    body["department"] = supportOptionId(department);
    return body;
}

Json messageBody(const QString &text, qint64 ticketId)
{
    Json body = Json::object();
    body["text"] = text.toStdString();
    body["ticket_id"] = ticketId;
    return body;
}

} // namespace

SupportStore::SupportStore(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
    // A caller that passes no scheduler gets the system one. The pointer is not owned, so a
    // scheduler passed in has to outlive the store's waits.
    if (!dependencies_.scheduler)
        dependencies_.scheduler = &Scheduler::system();
    // The bindings capture a bare pointer. That holds because dependencies_ is declared before the
    // properties and is therefore destroyed after them. Assigning to one of these three properties
    // directly would remove its binding and cut it off from the service.
    const SupportService *source = dependencies_.service.get();
    ticketsList_.setBinding([source] { return source->ticketsList().value(); });
    messageTicketList_.setBinding([source] { return source->messageTicketList().value(); });
    isLoadingMessagesTicket_.setBinding([source] { return source->isLoadingMessagesTicket().value(); });
    // These three are plain QProperty members without a change signal of their own, so the
    // notifiers emit it. The notifiers are kept as members because destroying one ends its
    // callback.
    ticketsNotifier_ = ticketsList_.addNotifier([this] { Q_EMIT ticketsListChanged(); });
    messagesNotifier_ = messageTicketList_.addNotifier([this] { Q_EMIT messageTicketListChanged(); });
    selectedTicketNotifier_ = selectedTicket_.addNotifier([this] { Q_EMIT selectedTicketChanged(); });
}

// Only stores the text; the search itself starts with requestSearch. The new text must be here
// before that search's wait ends, because loadTicketsAfterWait compares the two and drops the
// search when they differ.
void SupportStore::setSearchTicketText(const QString &text)
{
    searchTicketText_ = text;
}

void SupportStore::setTicketSubjectText(const QString &text)
{
    ActionGuard action;
    ticketSubjectText_ = text;
    errorMessageTicketSubject_ = QString();
}

// Serves both the form's text field and the chat input, as createTicket and sendMessage read the
// same property.
void SupportStore::setTicketText(const QString &text)
{
    ActionGuard action;
    ticketText_ = text;
    errorMessageTicketText_ = QString();
}

QCoro::Task<> SupportStore::refreshTickets()
{
    // Without a search text the load is never dropped as outdated; it takes whatever the search
    // field holds when the wait ends.
    return loadTicketsAfterWait(std::nullopt);
}

QCoro::Task<> SupportStore::handleTaskSearch(QString text)
{
    return loadTicketsAfterWait(std::move(text));
}

QCoro::Task<> SupportStore::loadTicketsAfterWait(std::optional<QString> searchText)
{
    QPointer<SupportStore> self(this);
    std::shared_ptr<SupportService> service = dependencies_.service;
    Scheduler *scheduler = dependencies_.scheduler;
    // Set before the wait, so the loading state covers the delay as well as the fetch.
    isLoadingTickets_ = true;
    try {
        co_await scheduler->delay(kSearchDelay);
        if (!self)
            co_return;
        // Example: "ab" is searched at 0 ms and "abc" at 400 ms. The first call wakes at 1000 ms,
        // finds "abc" in the field and leaves with the flag still set; the second wakes at 1400
        // ms, finds its own text and fetches.
        const QString current = self->searchTicketText_.value();
        // A newer text has its own search, which clears the flag.
        if (searchText && *searchText != current)
            co_return;
        auto fetching = service->fetchTickets(searchText.value_or(current));
        co_await std::move(fetching);
    } catch (...) {
        // No spinner forever, whatever failed.
        if (self)
            self->isLoadingTickets_ = false;
        // Rethrown so that whoever awaits or spawned the task still learns of the failure.
        throw;
    }
    if (self)
        self->isLoadingTickets_ = false;
}

void SupportStore::clearTicketForm()
{
    // The form is reset to support and low, not to the empty values both properties have when the
    // store is constructed.
    selectedDepartment_ = SupportDepartmentType::support;
    selectedPriority_ = PriorityFeedback::low;
    ActionGuard action;
    ticketSubjectText_ = QString();
    errorMessageTicketSubject_ = QString();
    ticketText_ = QString();
    errorMessageTicketText_ = QString();
}

void SupportStore::openCreateTicket()
{
    // Cleared before the push so that the page does not open with text left in the shared
    // ticketText_.
    clearTicketForm();
    QPointer<SupportStore> self(this);
    dependencies_.navigation->push(QStringLiteral("/create_ticket"), {}, [self] {
        if (self)
            self->clearTicketForm();
    });
}

void SupportStore::changeSelectedDepartment(SupportDepartmentType department)
{
    selectedDepartment_ = department;
}

void SupportStore::changeSelectedPriority(PriorityFeedback priority)
{
    selectedPriority_ = priority;
}

void SupportStore::changeSelectedDepartmentId(int id)
{
    // Both ends are included, so with ids 1 to 4 a 4 is taken while 0 and 5 change nothing. The
    // cast relies on the enumerators having the same values as their option ids, without gaps.
    if (id >= supportOptionId(SupportDepartmentType::support) &&
        id <= supportOptionId(SupportDepartmentType::administration))
        changeSelectedDepartment(SupportDepartmentType(id));
}

void SupportStore::changeSelectedPriorityId(int id)
{
    if (id >= supportOptionId(PriorityFeedback::low) && id <= supportOptionId(PriorityFeedback::critical))
        changeSelectedPriority(PriorityFeedback(id));
}

QCoro::Task<> SupportStore::createTicket(std::function<void()> onSuccess)
{
    QPointer<SupportStore> self(this);
    std::shared_ptr<SupportService> service = dependencies_.service;
    std::shared_ptr<AppNavigationService> navigation = dependencies_.navigation;
    // The body is built before the first suspension, so edits made while the request runs do not
    // change what is sent.
    const Json body = ticketBody(ticketSubjectText_.value(), ticketText_.value(), selectedPriority_.value(),
                                 selectedDepartment_.value());
    auto creating =
        service->setTicket(body, snackBarOnError(navigation, dependencies_.texts, TextKey::errorTicketWasCreated));
    const bool created = co_await std::move(creating);
    // A refused ticket leaves the form open with its contents. If the store is gone, neither the
    // pop nor onSuccess happens.
    if (!created || !self)
        co_return;
    navigation->pop();
    if (onSuccess)
        onSuccess();
}

QCoro::Task<> SupportStore::openDetailsTicket(TicketModel ticket)
{
    QPointer<SupportStore> self(this);
    std::shared_ptr<SupportService> service = dependencies_.service;
    std::shared_ptr<AppNavigationService> navigation = dependencies_.navigation;
    // Read before the ticket is moved into the fetch below; the messages are requested by this id
    // later.
    const qint64 ticketId = ticket.id;
    auto fetching = service->fetchDetailsTicket(
        std::move(ticket), snackBarOnError(navigation, dependencies_.texts, TextKey::ticketDetailsLoadFailed));
    const TicketModel detail = co_await std::move(fetching);
    // An id of 0 is treated as no details having been loaded, and the chat page is not opened.
    if (detail.id == 0 || !self)
        co_return;
    // Selected before the push, so the chat page finds its ticket when it opens. The messages are
    // fetched only afterwards, while the page is already up.
    self->selectedTicket_ = detail;
    navigation->push(QStringLiteral("/ticket_chat"), {}, [self] {
        if (self)
            self->clearChat();
    });
    auto loading = service->fetchMessagesSelectedTicket(ticketId);
    co_await std::move(loading);
}

void SupportStore::clearChat()
{
    selectedTicket_ = TicketModel{};
    ActionGuard action;
    clearChatInput();
}

void SupportStore::clearChatInput()
{
    ticketText_ = QString();
    errorMessageTicketText_ = QString();
    isSendingMessage_ = false;
}

QCoro::Task<> SupportStore::sendMessage()
{
    QPointer<SupportStore> self(this);
    std::shared_ptr<SupportService> service = dependencies_.service;
    const qint64 ticketId = selectedTicket_.value().id;
    const Json body = messageBody(ticketText_.value(), ticketId);
    NetworkRequestHandler::OnError onError =
        snackBarOnError(dependencies_.navigation, dependencies_.texts, TextKey::errorSendMessage);
    isSendingMessage_ = true;
    bool sent = false;
    try {
        auto sending = service->setMessage(body, ticketId, std::move(onError));
        sent = co_await std::move(sending);
    } catch (...) {
        // A throwing request must also reset the flag, or the chat would stay in its sending
        // state.
        if (self)
            self->isSendingMessage_ = false;
        throw;
    }
    if (!self)
        co_return;
    self->isSendingMessage_ = false;
    // The input is cleared only after a successful send, so a message that failed is still there
    // to be sent again.
    if (!sent)
        co_return;
    {
        ActionGuard action;
        self->clearChatInput();
    }
    // Messages are listed newest first, so offset 0 is where the one just sent appears.
    Q_EMIT self->chatScrollRequested(0.0, kChatScrollDurationMs);
}

PendingWork *SupportStore::requestRefreshTickets()
{
    return spawnPending(this, refreshTickets(), QStringLiteral("refreshing the tickets"));
}

void SupportStore::requestSearch(const QString &text)
{
    spawn(handleTaskSearch(text), QStringLiteral("searching the tickets"));
}

void SupportStore::requestCreateTicket()
{
    QPointer<SupportStore> self(this);
    spawn(createTicket([self] {
              if (self)
                  Q_EMIT self->ticketCreated();
          }),
          QStringLiteral("creating a ticket"));
}

void SupportStore::requestOpenDetailsTicket(int index)
{
    // The index refers to the list as it is now: with three tickets 0 to 2 open one, and -1 or 3
    // is ignored. The ticket is passed by value, so a later refresh of the list does not affect
    // the running task.
    const QList<TicketModel> tickets = ticketsList_.value();
    if (index < 0 || index >= tickets.size())
        return;
    spawn(openDetailsTicket(tickets.at(index)), QStringLiteral("opening a ticket"));
}

void SupportStore::requestSendMessage()
{
    spawn(sendMessage(), QStringLiteral("sending a message"));
}

void SupportStore::submitTicketForm()
{
    const support::TicketFormProblem problem = support::ticketFormProblem(
        ticketSubjectText_.value(), ticketText_.value(), selectedDepartment_.value(), selectedPriority_.value());
    if (problem == support::TicketFormProblem::none) {
        requestCreateTicket();
        return;
    }
    // When the lookup has no text for the key, no snack bar appears; the ticket is not sent either
    // way.
    if (const std::optional<QString> text = dependencies_.texts->text(TextKey::enterFieldCreateTicket))
        dependencies_.navigation->showSnackBar(*text, SnackBarType::Error);
}

void SupportStore::openOption(const QString &typeOption)
{
    const support::OptionKind kind = support::optionKindOf(typeOption);
    if (kind == support::OptionKind::none)
        return;
    // The page receives the name derived from the recognised kind, not the caller's string. An
    // unrecognised string has already returned above.
    dependencies_.navigation->push(QStringLiteral("/selecte_option_create_ticket"),
                                   QVariantMap{{QStringLiteral("typeOption"), support::optionTypeName(kind)}});
}

void SupportStore::back()
{
    dependencies_.navigation->pop();
}

} // namespace orlix
