// What a failed REST call throws: the error-body text, the mapping and the
// completion together, as the REST client runs them.
#include "data/client/errors/dio_exception_mapper.h"
#include "data/client/errors/error_body_message.h"
#include "data/client/errors/remote_exception_completion.h"

#include "failures.h"
#include "shared/exceptions/error_categories.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using test::badResponse;
using test::json;
using test::transportError;

const StackTrace kCaught = StackTrace::fromText(
    QStringLiteral("#0 src/data/client/rest/rest_api_client.cpp:70:22 in fail\n#1 ./bin/http_tests(+0x1234)"));

RemoteException thrownFor(std::exception_ptr failure)
{
    const QString text = errorBodyMessageText(failure);
    return completeRemoteException(DioExceptionMapper::map(failure), failure, text, kCaught);
}

struct FailedCall {
    const char *name;
    std::exception_ptr failure;
    RemoteExceptionKind kind;
    std::optional<int> httpErrorCode;
    int serverStatus;
    Json messages;
};

void PrintTo(const FailedCall &c, std::ostream *out)
{
    *out << c.name;
}

class FailedCallThrows : public testing::TestWithParam<FailedCall> {};

TEST_P(FailedCallThrows, TheCompletedException)
{
    const FailedCall &c = GetParam();
    const RemoteException thrown = thrownFor(c.failure);
    EXPECT_EQ(thrown.kind(), c.kind) << remoteExceptionKindName(thrown.kind()).toStdString();
    EXPECT_EQ(thrown.httpErrorCode(), c.httpErrorCode);
    ASSERT_TRUE(thrown.serverError());
    EXPECT_EQ(thrown.serverError()->generalServerStatusCode, c.serverStatus);
    EXPECT_FALSE(thrown.serverError()->generalServerErrorId);
    EXPECT_EQ(thrown.generalMessages().dump(), c.messages.dump());
}

Json message(const char *text)
{
    Json messages = Json::object();
    messages["message"] = text;
    return messages;
}

std::exception_ptr textError(const char *what)
{
    return std::make_exception_ptr(TypeError(QString::fromUtf8(what)));
}

INSTANTIATE_TEST_SUITE_P(
    ErrorBodies, FailedCallThrows,
    testing::Values(
        FailedCall{"ErrorMessageAndIssues",
                   badResponse(500, json(R"({"_error":{"code":"E500","message":"M"},"_issues":{"a":"T","b":null}})")),
                   RemoteExceptionKind::serverDefined, 500, 500, message("M, T")},
        FailedCall{"FieldAndName",
                   badResponse(422, json(R"({"_error":{"message":{"field":"email","name":"error.invalid"}}})")),
                   RemoteExceptionKind::serverDefined, 422, 422, message("email error.invalid")},
        FailedCall{"FieldWithoutName", badResponse(422, json(R"({"_error":{"message":{"field":"email"}}})")),
                   RemoteExceptionKind::serverDefined, 422, 422, message("email Unknown error")},
        FailedCall{"EmptyField", badResponse(422, json(R"({"_error":{"message":{"field":"","name":"N"}}})")),
                   RemoteExceptionKind::serverDefined, 422, 422, message("N")},
        FailedCall{"NullNameIsUnknown", badResponse(422, json(R"({"_error":{"message":{"name":null}}})")),
                   RemoteExceptionKind::serverDefined, 422, 422, message("Unknown error")},
        FailedCall{"NonTextNameAndField", badResponse(422, json(R"({"_error":{"message":{"field":7,"name":[1]}}})")),
                   RemoteExceptionKind::serverDefined, 422, 422, message("7 [1]")},
        // Document order, not sorted order; a non-text issue is shown as its JSON.
        FailedCall{"IssuesInDocumentOrder",
                   badResponse(400, json(R"({"_status":"ERR","_issues":{"z":"1","a":"2","n":5,"o":{"k":true}}})")),
                   RemoteExceptionKind::serverDefined, 400, 400, message(R"(1, 2, 5, {"k":true})")},
        FailedCall{"OnlyNullIssuesLeaveTheMappedMessages",
                   badResponse(400, json(R"({"_status":"ERR","_issues":{"a":null}})")),
                   RemoteExceptionKind::serverDefined, 400, 400, json(R"({"_status":"ERR","_issues":{"a":null}})")},
        FailedCall{"ErrorNotAnObject", badResponse(400, json(R"({"_error":"oops","_issues":{"a":"T"}})")),
                   RemoteExceptionKind::serverDefined, 400, 400, message("T")},
        FailedCall{"MessageNeitherTextNorObject", badResponse(400, json(R"({"_error":{"message":12}})")),
                   RemoteExceptionKind::serverDefined, 400, 400, Json::object()},
        FailedCall{"IssuesNotAnObject", badResponse(400, json(R"({"_error":{"message":"M"},"_issues":["x"]})")),
                   RemoteExceptionKind::serverDefined, 400, 400, message("M")},
        FailedCall{"PlainTextBody", badResponse(400, QStringLiteral("Bad request")), RemoteExceptionKind::serverDefined,
                   400, 400, json(R"({"error":"Bad request"})")},
        FailedCall{"EmptyJsonReply", badResponse(502), RemoteExceptionKind::serverUndefined, 502, 502, message("")},
        FailedCall{"FirstValueAnObject", badResponse(409, json(R"({"detail":{"a":"x"}})")),
                   RemoteExceptionKind::serverDefined, 409, 409, Json::object()},
        FailedCall{"FirstValueAText", badResponse(409, json(R"({"detail":"taken","code":3})")),
                   RemoteExceptionKind::serverDefined, 409, 409, json(R"({"detail":"taken","code":3})")},
        FailedCall{"EmptyObject", badResponse(409, Json::object()), RemoteExceptionKind::serverDefined, 409, 409,
                   Json::object()}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    WithoutReply, FailedCallThrows,
    testing::Values(FailedCall{"ConnectionRefused", transportError(HttpErrorType::connectionError),
                               RemoteExceptionKind::network, std::nullopt, 0, message("")},
                    FailedCall{"ReceiveTimeout", transportError(HttpErrorType::receiveTimeout),
                               RemoteExceptionKind::timeout, std::nullopt, 0, message("")},
                    FailedCall{"Cancelled", transportError(HttpErrorType::cancel), RemoteExceptionKind::cancellation,
                               std::nullopt, 0, message("")},
                    FailedCall{"RefreshFailedInTheChain",
                               transportError(HttpErrorType::unknown, std::nullopt,
                                              std::make_exception_ptr(RemoteException::refreshTokenFailed())),
                               RemoteExceptionKind::refreshTokenFailed, std::nullopt, 0, message("")},
                    FailedCall{"UnreadableRecord", textError("\"id\" is a text, expected a number"),
                               RemoteExceptionKind::invalidResponse, std::nullopt, 0, message("")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FailedCall, KeepsTheMappedServerErrorWhenTheBodyGivesNoText)
{
    // A RemoteException from the chain keeps its own server error, not the
    // status of the transport error around it.
    const RemoteException inner(RemoteExceptionKind::serverDefined, 401,
                                ServerError::withMessage(401, QStringLiteral("expired")));
    const RemoteException thrown =
        thrownFor(transportError(HttpErrorType::unknown, std::nullopt, std::make_exception_ptr(inner)));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(thrown.httpErrorCode(), 401);
    EXPECT_EQ(thrown.serverError(), ServerError::withMessage(401, QStringLiteral("expired")));
}

TEST(FailedCall, KeepsKindCodeAndRootAsMapped)
{
    const std::exception_ptr failure = badResponse(503);
    const RemoteException mapped = DioExceptionMapper::map(failure);
    const RemoteException thrown = completeRemoteException(mapped, failure, QString(), kCaught);
    EXPECT_EQ(thrown.kind(), mapped.kind());
    EXPECT_EQ(thrown.httpErrorCode(), mapped.httpErrorCode());
    EXPECT_EQ(thrown.rootException(), mapped.rootException());
    EXPECT_EQ(thrown.rootException()->exception, failure);
}

TEST(FailedCall, MessageTextIsEmptyWithoutAJsonObjectBody)
{
    EXPECT_EQ(errorBodyMessageText(nullptr), QString());
    EXPECT_EQ(errorBodyMessageText(textError("x")), QString());
    EXPECT_EQ(errorBodyMessageText(transportError(HttpErrorType::receiveTimeout)), QString());
    EXPECT_EQ(errorBodyMessageText(badResponse(400, json(R"(["_error"])"))), QString());
    EXPECT_EQ(errorBodyMessageText(badResponse(400, QStringLiteral(R"({"_error":{"message":"M"}})"))), QString());
}

// The diagnostic stack names our own frames: those of the transport error
// when it has any, else those of the failure as caught.
std::exception_ptr transportErrorMadeInOwnCode();

TEST(FailedCall, DiagnosticStackPrefersTheTransportErrorsOwnFrames)
{
    const std::exception_ptr own = transportErrorMadeInOwnCode();
    const RemoteException fromTransport = thrownFor(own);
    ASSERT_TRUE(fromTransport.diagnosticStack());
    EXPECT_TRUE(fromTransport.diagnosticStack()->startsWith(QStringLiteral("src/data/client/http/http_client.cpp:")))
        << fromTransport.diagnosticStack()->toStdString();

    // Made here in the test: no frame of our own code, so the caught stack.
    EXPECT_EQ(thrownFor(badResponse(500)).diagnosticStack(),
              QStringLiteral("src/data/client/rest/rest_api_client.cpp:70:22"));
    EXPECT_EQ(thrownFor(textError("x")).diagnosticStack(),
              QStringLiteral("src/data/client/rest/rest_api_client.cpp:70:22"));
    EXPECT_FALSE(
        completeRemoteException(DioExceptionMapper::map(textError("x")), textError("x"), QString(), std::nullopt)
            .diagnosticStack());
}

} // namespace
} // namespace orlix

// The location a transport error records is where it was made; pretend that
// was the HTTP client.
#line 120 "src/data/client/http/http_client.cpp"
namespace orlix {
namespace {
std::exception_ptr transportErrorMadeInOwnCode()
{
    return std::make_exception_ptr(HttpRequestError(HttpErrorType::receiveTimeout, test::sampleRequest()));
}
} // namespace
} // namespace orlix
