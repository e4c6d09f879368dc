/*
 * Checks what a RemoteException reports about a failed call: the messages of its optional
 * ServerError, the copy made with another ServerError, and the single status number chosen for
 * reports. The messages are JSON, compared as dumped text, so the order of keys matters as well as
 * their values.
 */
#include "shared/exceptions/remote_exception.h"

#include "shared/json/json.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

TEST(RemoteException, GeneralMessagesAreAnEmptyMapWithoutServerError)
{
    // No ServerError is given, yet the result is an empty object and not a JSON null.
    const Json messages = RemoteException(RemoteExceptionKind::network).generalMessages();
    EXPECT_TRUE(messages.is_object());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(RemoteException::cancellation().generalMessages().is_object());
}

TEST(RemoteException, GeneralMessagesKeepTheBackendsOrder)
{
    // The keys are out of alphabetical order on both levels, _status before _issues and z before
    // a, so a map that sorts its keys would fail here.
    const RemoteException e(RemoteExceptionKind::serverDefined, 400,
                            ServerError(400, Json::parse(R"({"_status":"ERR","_issues":{"z":"1","a":"2"}})")));
    EXPECT_EQ(e.generalMessages().dump(), R"({"_status":"ERR","_issues":{"z":"1","a":"2"}})");
    EXPECT_EQ(e.serverError()->toString().toStdString(),
              "ServerError(generalServerStatusCode: 400, generalServerErrorId: null, generalMessages: "
              "{_status: ERR, _issues: {z: 1, a: 2}})");
    const ServerError nested(500, Json::parse(R"({"error":["x",2,null,{"k":true}]})"));
    EXPECT_EQ(nested.toString().toStdString(),
              "ServerError(generalServerStatusCode: 500, generalServerErrorId: null, generalMessages: "
              "{error: [x, 2, null, {k: true}]})");
}

TEST(RemoteException, CopyWithReplacesServerErrorAndKeepsTheRest)
{
    const RemoteException original(RemoteExceptionKind::serverUndefined, 503, std::nullopt,
                                   ErrorObject::fromText(QStringLiteral("root")), QStringLiteral("old stack"));
    // The stack argument is left out here, so the old stack must carry over; the last check passes
    // one and sees it replaced.
    const RemoteException kept = original.copyWith(ServerError::withMessage(503, QString()));
    EXPECT_EQ(kept.kind(), RemoteExceptionKind::serverUndefined);
    EXPECT_EQ(kept.httpErrorCode(), 503);
    EXPECT_EQ(kept.rootException(), original.rootException());
    EXPECT_EQ(kept.serverError(), ServerError::withMessage(503, QString()));
    EXPECT_EQ(kept.diagnosticStack(), QStringLiteral("old stack"));
    EXPECT_EQ(original.copyWith(ServerError(), QStringLiteral("new stack")).diagnosticStack(),
              QStringLiteral("new stack"));
}

TEST(RemoteException, StatusForReport)
{
    // The exception's own HTTP code wins over the ServerError's: 404, not 500. Without it the
    // ServerError's code is taken, even when that is 0, and with neither the answer is -1.
    EXPECT_EQ(
        RemoteException(RemoteExceptionKind::serverDefined, 404, ServerError(500, Json::object())).statusForReport(),
        404);
    EXPECT_EQ(
        RemoteException(RemoteExceptionKind::timeout, std::nullopt, ServerError(0, Json::object())).statusForReport(),
        0);
    EXPECT_EQ(RemoteException(RemoteExceptionKind::timeout).statusForReport(), -1);
}

} // namespace
} // namespace orlix
