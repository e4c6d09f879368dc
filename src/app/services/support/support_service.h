#pragma once

#include "app/network_errors/network_request_handler.h"
#include "domain/entity/support_model.h"
#include "shared/async/generation.h"
#include "shared/json/json_fwd.h"

#include <QCoroTask>
#include <QList>
#include <QProperty>

#include <chrono>

#include <memory>

namespace orlix {

class Scheduler;

namespace app {
struct AppUseCases;
}

// The account's support tickets and the messages of the open one. Lists are
// one page of at most 500 entries; nothing polls: messages load when a chat
// opens and after each sent message. One per process; its values are cleared
// when an account signs out.
class SupportService : public std::enable_shared_from_this<SupportService> {
public:
    static constexpr int kPageSize = 500;
    // Before messages load, so a reply the backend is still writing is in.
    static constexpr std::chrono::milliseconds kMessagesDelay{1000};

    struct Dependencies {
        std::shared_ptr<app::AppUseCases> useCases;
        std::shared_ptr<NetworkRequestHandler> requestHandler;
        Scheduler *scheduler = nullptr;
    };

    explicit SupportService(Dependencies dependencies);

    const QProperty<QList<TicketModel>> &ticketsList() const { return ticketsList_; }
    const QProperty<QList<MessageModel>> &messageTicketList() const { return messageTicketList_; }
    const QProperty<bool> &isLoadingMessagesTicket() const { return isLoadingMessagesTicket_; }

    // The tickets, latest message first; with a text, only those whose name
    // holds it. Failures go to the error presenter; the list stays.
    QCoro::Task<> fetchTickets(QString searchTicketText = {});
    // The ticket as the backend has it now; the empty ticket on a failure.
    QCoro::Task<TicketModel> fetchDetailsTicket(TicketModel ticket, NetworkRequestHandler::OnError onError);
    // Files a ticket and reloads the unfiltered list.
    QCoro::Task<bool> setTicket(Json body, NetworkRequestHandler::OnError onError);
    // The ticket's messages, newest first, after a short wait. Only a load
    // that is not an update shows progress.
    QCoro::Task<> fetchMessagesSelectedTicket(qint64 ticketId, bool isUpdate = false);
    // Sends a message and reloads the ticket's messages before answering.
    QCoro::Task<bool> setMessage(Json body, qint64 ticketId, NetworkRequestHandler::OnError onError);
    void setLoadingMessageTicket(bool loading);

    // Back to the values of a fresh start, in one action; replies of loads
    // still under way are dropped. Sign-out calls it.
    void reset();

    static Json ticketsQuery(const QString &searchTicketText);
    static Json messagesQuery(qint64 ticketId);
    // The filter's value: ilike("%text%") with the text's backslashes and
    // double quotes escaped, so it cannot end the quoted pattern.
    static QString ticketNamePattern(const QString &searchTicketText);

private:
    void endProgress(Generation::Value generation);

    Dependencies dependencies_;
    Generation ticketsGeneration_;
    Generation messagesGeneration_;
    // The message load whose progress shows; 0 for none.
    Generation::Value progressOwner_ = 0;

    QProperty<QList<TicketModel>> ticketsList_;
    QProperty<QList<MessageModel>> messageTicketList_;
    QProperty<bool> isLoadingMessagesTicket_{false};
};

} // namespace orlix
