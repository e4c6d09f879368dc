/*
 * Puts a user repository under a test's control. Each overridden method turns its input into text
 * and hands it to its own HeldCall, which notes the text and then either answers at once or
 * suspends the caller until the test replies. A test can therefore stop a service halfway through
 * a request, look at its state, and choose when and with what the request ends. Replies go out in
 * the order in which the calls were held, separately for each method.
 */
#pragma once

#include "shared/json/json.h"
#include "support/fakes/base_user_repository.h"

#include "shared/async/shared_future.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <functional>

namespace orlix::test {

// One repository call whose replies a test gives: at once through `answer`,
// or later, one held call at a time, through `reply`.
template <typename T>
class HeldCall {
public:
    // The argument is noted before anything else, so held calls are recorded too. The answer
    // function is looked up only as a call starts; setting it later does not release calls already
    // held. It receives the call's index from 0, taken from the size of arguments, so clearing
    // that list restarts the numbering.
    QCoro::Task<RemoteResult<T>> call(QString argument)
    {
        arguments << argument;
        if (answer)
            co_return answer(int(arguments.size()) - 1);
        SharedPromise<RemoteResult<T>> promise;
        pending_.append(promise);
        SharedFuture<RemoteResult<T>> future = promise.future();
        co_return co_await future;
    }

    // Answers the oldest held call.
    void reply(RemoteResult<T> result)
    {
        ASSERT_FALSE(pending_.isEmpty()) << "no call is waiting for a reply";
        // The promise leaves the list before it is fulfilled, so a new call made by the resumed
        // caller finds the list already up to date.
        SharedPromise<RemoteResult<T>> promise = pending_.takeFirst();
        promise.setValue(std::move(result));
    }
    int held() const { return int(pending_.size()); }

    QStringList arguments;
    std::function<RemoteResult<T>(int call)> answer;

private:
    QList<SharedPromise<RemoteResult<T>>> pending_;
};

// The user repository's account-area calls, held or answered as a test says;
// every other call fails the test.
class HeldUserRepository : public BaseUserRepository {
public:
    QCoro::Task<RemoteResult<PaginationModel<InviteUserModel>>> fetchInviteUserList(Json query) override
    {
        // The dump keeps the order in which the keys were added, so tests can compare a whole
        // request as one text.
        return invitees.call(QString::fromStdString(query.dump()));
    }
    QCoro::Task<RemoteResult<PaginationModel<CouponModel>>> fetchCouponsList(Json query) override
    {
        return coupons.call(QString::fromStdString(query.dump()));
    }
    QCoro::Task<RemoteResult<bool>> setCoupon(Json body) override
    {
        return newCoupon.call(QString::fromStdString(body.dump()));
    }
    QCoro::Task<RemoteResult<PaginationModel<TicketModel>>> fetchTickets(Json query) override
    {
        return tickets.call(QString::fromStdString(query.dump()));
    }
    QCoro::Task<RemoteResult<TicketModel>> fetchTicketDetail(qint64 id) override
    {
        return ticketDetail.call(QString::number(id));
    }
    QCoro::Task<RemoteResult<bool>> createTicket(Json body) override
    {
        return newTicket.call(QString::fromStdString(body.dump()));
    }
    QCoro::Task<RemoteResult<PaginationModel<MessageModel>>> fetchTicketMessages(Json query) override
    {
        return messages.call(QString::fromStdString(query.dump()));
    }
    QCoro::Task<RemoteResult<bool>> createMessageTicket(Json body) override
    {
        return newMessage.call(QString::fromStdString(body.dump()));
    }
    QCoro::Task<RemoteResult<PaginationModel<ConnectionHistoryModel>>>
    fetchConnectionHistory(ConnectionHistoryQueryModel query) override
    {
        // Page and dates become one text with the time of day left out, and a missing date leaves
        // its place empty: page 2 from 1 April 2024 gives "2|2024-04-01|".
        return history.call(QStringLiteral("%1|%2|%3")
                                .arg(query.page)
                                .arg(query.dateFrom ? query.dateFrom->date().toString(Qt::ISODate) : QString(),
                                     query.dateTo ? query.dateTo->date().toString(Qt::ISODate) : QString()));
    }
    QCoro::Task<RemoteResult<QList<DeviceSessionModel>>> fetchDeviceSessions() override
    {
        // There is no input to note, but the empty text still counts as a call.
        return sessions.call(QString());
    }
    QCoro::Task<RemoteResult<bool>> deleteDeviceSession(qint64 id) override
    {
        return deleteSession.call(QString::number(id));
    }
    QCoro::Task<RemoteResult<bool>> deleteOtherDeviceSessions() override { return deleteOthers.call(QString()); }

    HeldCall<PaginationModel<InviteUserModel>> invitees;
    HeldCall<PaginationModel<CouponModel>> coupons;
    HeldCall<bool> newCoupon;
    HeldCall<PaginationModel<TicketModel>> tickets;
    HeldCall<TicketModel> ticketDetail;
    HeldCall<bool> newTicket;
    HeldCall<PaginationModel<MessageModel>> messages;
    HeldCall<bool> newMessage;
    HeldCall<PaginationModel<ConnectionHistoryModel>> history;
    HeldCall<QList<DeviceSessionModel>> sessions;
    HeldCall<bool> deleteSession;
    HeldCall<bool> deleteOthers;
};

} // namespace orlix::test
