/*
 * Loads support tickets and their messages through use cases and publishes them in observable
 * properties. A call builds its query or body into a request, hands it to the shared request
 * handler and awaits an optional, which is empty when the request brought no result. Filing a
 * ticket or sending a message reloads the matching list before the caller gets its answer. Two
 * generation counters decide whether a reply may still be stored; reset() advances both, so loads
 * begun before it can no longer fill the lists.
 */
#include "app/services/support/support_service.h"

#include "app/di/app_use_cases.h"
#include "shared/async/scheduler.h"
#include "shared/json/json.h"
#include "shared/state/action_guard.h"

namespace orlix {

SupportService::SupportService(Dependencies dependencies) : dependencies_(std::move(dependencies))
{
    // Without an injected scheduler the system one steps in, so the message load can use the
    // pointer without a check.
    if (!dependencies_.scheduler)
        dependencies_.scheduler = &Scheduler::system();
}

QString SupportService::ticketNamePattern(const QString &searchTicketText)
{
    QString escaped = searchTicketText;
    // Backslashes are doubled before quotes are escaped. The other order would double the
    // backslash just put before a quote, and that quote would then end the pattern. A search for
    // a"b gives ilike("%a\"b%").
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("ilike(\"%") + escaped + QStringLiteral("%\")");
}

Json SupportService::ticketsQuery(const QString &searchTicketText)
{
    Json query = Json::object();
    query["sort"] = "-last_message_date";
    // An empty search sends an explicit null filter instead of a pattern that matches every name.
    if (searchTicketText.isEmpty()) {
        query["where"] = nullptr;
    } else {
        Json filter = Json::object();
        filter["name"] = ticketNamePattern(searchTicketText).toStdString();
        // The writer escapes the pattern's quotes and backslashes once more
        // for the outer object; a text that is not UTF-8 becomes replacement
        // characters rather than an error.
        query["where"] = jsonText(filter).toStdString();
    }
    query["page"] = 1;
    query["max_results"] = kPageSize;
    return query;
}

Json SupportService::messagesQuery(qint64 ticketId)
{
    // The filter travels as JSON text in a string field, not as a nested object: for ticket 7,
    // "where" is a string that holds an object with ticket_id 7.
    Json filter = Json::object();
    filter["ticket_id"] = ticketId;
    Json query = Json::object();
    query["sort"] = "-_updated";
    query["where"] = jsonText(filter).toStdString();
    query["page"] = 1;
    query["max_results"] = kPageSize;
    return query;
}

QCoro::Task<> SupportService::fetchTickets(QString searchTicketText)
{
    // Keeps the service alive while the coroutine is suspended. It requires that a shared_ptr
    // already owns the service; otherwise shared_from_this() throws.
    std::shared_ptr<SupportService> self = shared_from_this();
    // Reads the counter without advancing it, so reset() is what makes this load stale. The
    // message load differs: it advances its own counter at each start.
    const Generation::Value generation = ticketsGeneration_.current();
    std::shared_ptr<FetchTicketsUseCase> useCase = dependencies_.useCases->fetchTicketsUseCase;
    const Json query = ticketsQuery(searchTicketText);
    // The request owns copies of the use case and the query, so it stays valid for as long as the
    // handler keeps it.
    std::function<QCoro::Task<RemoteResult<PaginationModel<TicketModel>>>()> request = [useCase, query] {
        return useCase->execute(query);
    };
    auto handling = dependencies_.requestHandler->handle<PaginationModel<TicketModel>>(std::move(request));
    const std::optional<PaginationModel<TicketModel>> page = co_await std::move(handling);
    if (page && ticketsGeneration_.isCurrent(generation))
        ticketsList_ = page->items;
}

QCoro::Task<TicketModel> SupportService::fetchDetailsTicket(TicketModel ticket, NetworkRequestHandler::OnError onError)
{
    std::shared_ptr<SupportService> self = shared_from_this();
    std::shared_ptr<FetchTicketDetailUseCase> useCase = dependencies_.useCases->fetchTicketDetailUseCase;
    // Only the id of the passed ticket is used; its other fields are neither sent nor merged into
    // the answer.
    const qint64 id = ticket.id;
    std::function<QCoro::Task<RemoteResult<TicketModel>>()> request = [useCase, id] { return useCase->execute(id); };
    auto handling = dependencies_.requestHandler->handle<TicketModel>(std::move(request), std::move(onError));
    std::optional<TicketModel> detail = co_await std::move(handling);
    co_return detail ? std::move(*detail) : TicketModel{};
}

QCoro::Task<bool> SupportService::setTicket(Json body, NetworkRequestHandler::OnError onError)
{
    std::shared_ptr<SupportService> self = shared_from_this();
    std::shared_ptr<CreateTicketUseCase> useCase = dependencies_.useCases->createTicketUseCase;
    std::function<QCoro::Task<RemoteResult<bool>>()> request = [useCase, body] { return useCase->execute(body); };
    auto handling = dependencies_.requestHandler->handle<bool>(std::move(request), std::move(onError));
    const std::optional<bool> made = co_await std::move(handling);
    // Tests whether a result came, not the flag inside it: an optional that holds false also goes
    // on to the reload.
    if (!made)
        co_return false;
    // Awaited, so the list has been reloaded when the caller sees true. A reload that brings no
    // page keeps the old list and still gives true, because fetchTickets() reports no result.
    auto reloading = fetchTickets();
    co_await std::move(reloading);
    co_return true;
}

QCoro::Task<> SupportService::fetchMessagesSelectedTicket(qint64 ticketId, bool isUpdate)
{
    std::shared_ptr<SupportService> self = shared_from_this();
    // A newer load (another chat opened, a reset) owns the list: this one's
    // messages could belong to another ticket or another account.
    const Generation::Value generation = messagesGeneration_.next();
    // A load that shows progress takes it over from any earlier one. An update leaves the owner
    // alone, so a spinner already showing stays with the load that started it.
    if (!isUpdate) {
        progressOwner_ = generation;
        isLoadingMessagesTicket_ = true;
    }
    std::optional<PaginationModel<MessageModel>> page;
    // The wait and the request may both throw. The progress is then ended before the exception
    // goes on, or the spinner would stay.
    try {
        co_await dependencies_.scheduler->delay(kMessagesDelay);
        std::shared_ptr<FetchTicketMessagesUseCase> useCase = dependencies_.useCases->fetchTicketMessagesUseCase;
        const Json query = messagesQuery(ticketId);
        std::function<QCoro::Task<RemoteResult<PaginationModel<MessageModel>>>()> request = [useCase, query] {
            return useCase->execute(query);
        };
        auto handling = dependencies_.requestHandler->handle<PaginationModel<MessageModel>>(std::move(request));
        page = co_await std::move(handling);
    } catch (...) {
        endProgress(generation);
        throw;
    }
    ActionGuard action;
    // The progress ends with the load that showed it, even when a later
    // update made its messages stale: no spinner is left behind.
    endProgress(generation);
    // Example: load 5 shows progress and update 6 starts before it ends. Load 5 still clears the
    // spinner above, but its page is dropped here because 6 is current.
    if (page && messagesGeneration_.isCurrent(generation))
        messageTicketList_ = page->items;
}

// Does nothing unless the given load still owns the progress. If load 6 took it over from load 5,
// the end of 5 leaves the flag set until 6 ends.
void SupportService::endProgress(Generation::Value generation)
{
    if (progressOwner_ != generation)
        return;
    progressOwner_ = 0;
    isLoadingMessagesTicket_ = false;
}

QCoro::Task<bool> SupportService::setMessage(Json body, qint64 ticketId, NetworkRequestHandler::OnError onError)
{
    std::shared_ptr<SupportService> self = shared_from_this();
    std::shared_ptr<SendMessageToTicketUseCase> useCase = dependencies_.useCases->sendMessageToTicketUseCase;
    std::function<QCoro::Task<RemoteResult<bool>>()> request = [useCase, body] { return useCase->execute(body); };
    auto handling = dependencies_.requestHandler->handle<bool>(std::move(request), std::move(onError));
    const std::optional<bool> sent = co_await std::move(handling);
    if (!sent)
        co_return false;
    // Passing true reloads without a spinner. The reload also advances the message counter, so an
    // older load still under way cannot overwrite its result, and the answer waits for
    // kMessagesDelay as well.
    auto reloading = fetchMessagesSelectedTicket(ticketId, true);
    co_await std::move(reloading);
    co_return true;
}

// Writes the flag alone and leaves progressOwner_ as it is, so a load that owns the progress still
// clears the flag when it ends.
void SupportService::setLoadingMessageTicket(bool loading)
{
    isLoadingMessagesTicket_ = loading;
}

void SupportService::reset()
{
    // Advancing the counters makes running loads fail their isCurrent() check. With the owner back
    // at 0, their endProgress() does nothing either, so they cannot switch off the progress of a
    // load started after the reset.
    ticketsGeneration_.next();
    messagesGeneration_.next();
    progressOwner_ = 0;
    ActionGuard action;
    ticketsList_ = QList<TicketModel>{};
    messageTicketList_ = QList<MessageModel>{};
    isLoadingMessagesTicket_ = false;
}

} // namespace orlix
