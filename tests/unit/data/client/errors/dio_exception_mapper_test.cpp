#include "data/client/errors/dio_exception_mapper.h"

#include "data/client/envelopes/meta.h"
#include "failures.h"
#include "shared/exceptions/error_categories.h"
#include "shared/exceptions/timeout_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

namespace orlix {
namespace {

using test::badResponse;
using test::json;
using test::reply;
using test::transportError;

struct KindCase {
    const char *name;
    std::exception_ptr error;
    RemoteExceptionKind kind;
};

void PrintTo(const KindCase &c, std::ostream *out)
{
    *out << c.name;
}

class DioExceptionMapperKinds : public testing::TestWithParam<KindCase> {};

TEST_P(DioExceptionMapperKinds, ClassifiesTheFailureAndKeepsItAsRoot)
{
    const KindCase &c = GetParam();
    const RemoteException mapped = DioExceptionMapper::map(c.error);
    EXPECT_EQ(mapped.kind(), c.kind) << remoteExceptionKindName(mapped.kind()).toStdString();
    EXPECT_FALSE(mapped.httpErrorCode());
    EXPECT_FALSE(mapped.serverError());
    ASSERT_TRUE(mapped.rootException());
    EXPECT_EQ(mapped.rootException()->exception, c.error);
}

std::exception_ptr unknownWith(std::exception_ptr cause)
{
    return transportError(HttpErrorType::unknown, std::nullopt, cause);
}

template <typename E>
std::exception_ptr error(E e)
{
    return std::make_exception_ptr(std::move(e));
}

INSTANTIATE_TEST_SUITE_P(
    TransportErrors, DioExceptionMapperKinds,
    testing::Values(
        KindCase{"ConnectionTimeout", transportError(HttpErrorType::connectionTimeout), RemoteExceptionKind::timeout},
        KindCase{"SendTimeout", transportError(HttpErrorType::sendTimeout), RemoteExceptionKind::timeout},
        KindCase{"ReceiveTimeout", transportError(HttpErrorType::receiveTimeout), RemoteExceptionKind::timeout},
        KindCase{"BadCertificate", transportError(HttpErrorType::badCertificate), RemoteExceptionKind::badCertificate},
        KindCase{"ConnectionRefused",
                 transportError(HttpErrorType::connectionError, std::nullopt,
                                error(NetworkIoError(QStringLiteral("Connection refused")))),
                 RemoteExceptionKind::network},
        KindCase{"UnknownSocketCause", unknownWith(error(NetworkIoError(QStringLiteral("reset")))),
                 RemoteExceptionKind::network},
        KindCase{"UnknownOsCause", unknownWith(error(std::system_error(std::make_error_code(std::errc::io_error)))),
                 RemoteExceptionKind::network},
        KindCase{"UnknownFormatCause", unknownWith(error(FormatError(QStringLiteral("not JSON")))),
                 RemoteExceptionKind::network},
        KindCase{"UnknownJsonParseCause", unknownWith([] {
                     try {
                         const Json parsed = Json::parse("{");
                         (void)parsed;
                     } catch (...) {
                         return std::current_exception();
                     }
                     return std::exception_ptr();
                 }()),
                 RemoteExceptionKind::network},
        KindCase{"UnknownTlsCause", unknownWith(error(TlsError(QStringLiteral("handshake")))),
                 RemoteExceptionKind::badCertificate},
        KindCase{"UnknownTimedWaitCause", unknownWith(error(TimeoutException("refresh took too long"))),
                 RemoteExceptionKind::timeout},
        // A reader's type error inside the chain is not a reply we failed to read.
        KindCase{"UnknownTypeErrorCause", unknownWith(error(TypeError(QStringLiteral("\"id\" is a text")))),
                 RemoteExceptionKind::unknown},
        KindCase{"UnknownOtherCause", unknownWith(error(std::invalid_argument("invalid request address"))),
                 RemoteExceptionKind::unknown},
        KindCase{"UnknownWithoutCause", unknownWith({}), RemoteExceptionKind::unknown}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    OtherErrors, DioExceptionMapperKinds,
    testing::Values(
        KindCase{"Socket", error(NetworkIoError(QStringLiteral("broken pipe"))), RemoteExceptionKind::network},
        KindCase{"OperatingSystem", error(std::system_error(std::make_error_code(std::errc::connection_reset))),
                 RemoteExceptionKind::network},
        KindCase{"Format", error(FormatError(QStringLiteral("bad number"))), RemoteExceptionKind::network},
        KindCase{"TimedWait", error(TimeoutException("no answer")), RemoteExceptionKind::timeout},
        KindCase{"RecordTypeError", error(TypeError(QStringLiteral("\"id\" is a text, expected a number"))),
                 RemoteExceptionKind::invalidResponse},
        KindCase{"JsonLibraryTypeError",
                 [] {
                     try {
                         (void)json(R"({"id":"7"})")["id"].get<int>();
                     } catch (...) {
                         return std::current_exception();
                     }
                     return std::exception_ptr();
                 }(),
                 RemoteExceptionKind::invalidResponse},
        KindCase{"MetaWithTextCount",
                 [] {
                     try {
                         Meta::fromJson(json(R"({"max_results":"25"})"));
                     } catch (...) {
                         return std::current_exception();
                     }
                     return std::exception_ptr();
                 }(),
                 RemoteExceptionKind::invalidResponse},
        // Outside a transport error a RemoteException is not passed through.
        KindCase{"BareRemoteException", error(RemoteException::refreshTokenFailed()), RemoteExceptionKind::unknown},
        KindCase{"Logic", error(std::logic_error("state")), RemoteExceptionKind::unknown},
        KindCase{"NotAnException", std::make_exception_ptr(42), RemoteExceptionKind::unknown}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DioExceptionMapper, NothingToMapIsUnknown)
{
    const RemoteException mapped = DioExceptionMapper::map(nullptr);
    EXPECT_EQ(mapped.kind(), RemoteExceptionKind::unknown);
}

TEST(DioExceptionMapper, CancelIsTheSharedCancellation)
{
    const RemoteException mapped = DioExceptionMapper::map(transportError(HttpErrorType::cancel));
    EXPECT_EQ(mapped.kind(), RemoteExceptionKind::cancellation);
    EXPECT_FALSE(mapped.serverError());
    EXPECT_FALSE(mapped.rootException());
    EXPECT_FALSE(mapped.httpErrorCode());
}

TEST(DioExceptionMapper, ARemoteExceptionCausePassesThroughUnchanged)
{
    const RemoteException cause(RemoteExceptionKind::serverDefined, 401,
                                ServerError::withMessage(401, QStringLiteral("expired")), std::nullopt,
                                QStringLiteral("src/data/middleware/update_token_interceptor.cpp:80:9"));
    const RemoteException mapped = DioExceptionMapper::map(unknownWith(std::make_exception_ptr(cause)));
    EXPECT_EQ(mapped.toString(), cause.toString());
    EXPECT_EQ(mapped.diagnosticStack(), cause.diagnosticStack());

    const RemoteException refresh =
        DioExceptionMapper::map(unknownWith(std::make_exception_ptr(RemoteException::refreshTokenFailed())));
    EXPECT_EQ(refresh.kind(), RemoteExceptionKind::refreshTokenFailed);
    EXPECT_FALSE(refresh.serverError());
    EXPECT_FALSE(refresh.rootException());
}

TEST(DioExceptionMapper, AnErrorReplyWithABodyIsServerDefinedWithoutRoot)
{
    const RemoteException mapped =
        DioExceptionMapper::map(badResponse(409, json(R"({"_status":"ERR","_issues":{"z":"1","a":"2"}})")));
    EXPECT_EQ(mapped.kind(), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(mapped.httpErrorCode(), 409);
    ASSERT_TRUE(mapped.serverError());
    EXPECT_EQ(mapped.serverError()->generalServerStatusCode, 409);
    EXPECT_FALSE(mapped.serverError()->generalServerErrorId);
    EXPECT_EQ(mapped.generalMessages().dump(), R"({"_status":"ERR","_issues":{"z":"1","a":"2"}})");
    EXPECT_FALSE(mapped.rootException());
}

TEST(DioExceptionMapper, AnErrorReplyWithoutABodyIsServerUndefinedWithRoot)
{
    struct Case {
        const char *name;
        std::exception_ptr error;
        int httpErrorCode;
    };
    const Case cases[] = {
        {"empty reply", badResponse(502), 502},
        {"JSON null", badResponse(503, Json(nullptr)), 503},
        {"no reply at all", transportError(HttpErrorType::badResponse), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RemoteException mapped = DioExceptionMapper::map(c.error);
        EXPECT_EQ(mapped.kind(), RemoteExceptionKind::serverUndefined);
        EXPECT_EQ(mapped.httpErrorCode(), c.httpErrorCode);
        EXPECT_FALSE(mapped.serverError());
        ASSERT_TRUE(mapped.rootException());
        EXPECT_EQ(mapped.rootException()->exception, c.error);
        EXPECT_EQ(mapped.rootException()->text, QStringLiteral("HttpRequestError [badResponse]"));
    }
}

// The developer console sees requests and replies; credentials never.
class DioExceptionMapperConsole : public testing::Test {
protected:
    static void expectNoSecrets(const QString &text)
    {
        for (const char *secret : {"hunter22pass", "headertoken5432", "querytoken9876", "replytoken1111"})
            EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret << " in:\n" << text.toStdString();
    }
};

TEST_F(DioExceptionMapperConsole, DescribesAServerErrorWithMaskedParameters)
{
    const QString text = DioExceptionMapper::consoleReport(
        badResponse(500, json(R"({"_error":{"code":"E42","message":"boom"},"token":"replytoken1111"})")));
    EXPECT_TRUE(text.contains(QStringLiteral("NETWORK ERROR WITH STATUS CODE 500"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("🔴 BACKEND CODE: E42")));
    EXPECT_TRUE(text.contains(QStringLiteral("🔴 BACKEND MESSAGE: boom")));
    EXPECT_TRUE(text.contains(QStringLiteral("🟣 REQUEST TO: https://api.orlix.test/api/system/status?page=2")));
    EXPECT_TRUE(text.contains(QStringLiteral("🟣 PARAMETERS: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("user@orlix.test")));
    expectNoSecrets(text);
}

TEST_F(DioExceptionMapperConsole, DescribesAnEmptyErrorReplyWithMaskedHeaders)
{
    const QString text = DioExceptionMapper::consoleReport(badResponse(503));
    EXPECT_TRUE(text.contains(QStringLiteral("NETWORK ERROR WITH STATUS CODE 503 Status 503"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("🟣 HEADERS: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Authorization: Bearer ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Accept-Language: en")));
    expectNoSecrets(text);
}

TEST_F(DioExceptionMapperConsole, NamesTheInnerErrorOfAnUnknownTransportError)
{
    const QString text = DioExceptionMapper::consoleReport(unknownWith(error(NetworkIoError(
        QStringLiteral("Error transferring https://api.orlix.test/api/x?access_token=querytoken9876")))));
    EXPECT_TRUE(text.contains(QStringLiteral("Inner error type: orlix::NetworkIoError"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Inner error: Error transferring")));
    EXPECT_TRUE(text.contains(QStringLiteral("Request URI: https://api.orlix.test/api/system/status")));
    expectNoSecrets(text);
}

TEST_F(DioExceptionMapperConsole, StaysQuietForOrdinaryNetworkTrouble)
{
    EXPECT_TRUE(DioExceptionMapper::consoleReport(transportError(HttpErrorType::receiveTimeout)).isEmpty());
    EXPECT_TRUE(DioExceptionMapper::consoleReport(transportError(HttpErrorType::cancel)).isEmpty());
    EXPECT_FALSE(DioExceptionMapper::consoleReport(error(TypeError(QStringLiteral("\"id\" is a text")))).isEmpty());
}

} // namespace
} // namespace orlix
