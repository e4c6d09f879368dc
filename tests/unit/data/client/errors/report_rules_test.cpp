/*
 * Checks which failures are reported and what a report may say about them. The first part feeds
 * ready-made RemoteException values to shouldReport through a table. The second runs failures
 * through DioExceptionMapper::map and hands both the original and the mapped exception to
 * sanitizedError. A transport failure comes out as a StateError naming method, path, kind and
 * status, while a TypeError passes through unchanged.
 */
#include "data/client/errors/report_rules.h"

#include "data/client/errors/dio_exception_mapper.h"
#include "failures.h"
#include "shared/exceptions/error_categories.h"
#include "shared/exceptions/state_error.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using test::badResponse;
using test::transportError;

// One row of the table. The name becomes part of the test's name, so it must be unique and use
// only letters, digits and underscores.
struct ReportCase {
    const char *name;
    RemoteException exception;
    bool reported;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// the object's raw bytes.
void PrintTo(const ReportCase &c, std::ostream *out)
{
    *out << c.name;
}

class ShouldReport : public testing::TestWithParam<ReportCase> {};

TEST_P(ShouldReport, ByKindAndStatus)
{
    EXPECT_EQ(shouldReport(GetParam().exception), GetParam().reported);
}

// Puts a status in either of two places: code becomes the exception's own code, serverStatus goes
// into an attached ServerError. Without serverStatus no ServerError is attached at all, so the
// rows can tell a missing server error from one with a status.
RemoteException server(RemoteExceptionKind kind, std::optional<int> code, std::optional<int> serverStatus = {})
{
    std::optional<ServerError> error;
    if (serverStatus)
        error = ServerError::withMessage(*serverStatus, QString());
    return RemoteException(kind, code, error);
}

// The serverDefined rows pin the limit: 499 is not reported, 500 is. A code of -1 marks a request
// without a reply and stays unreported. Where both places hold a status the exception's own code
// wins, so 400 with a server error of 500 gives false.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShouldReport,
    testing::Values(ReportCase{"Defined500", server(RemoteExceptionKind::serverDefined, 500), true},
                    ReportCase{"Defined499", server(RemoteExceptionKind::serverDefined, 499), false},
                    ReportCase{"Defined404", server(RemoteExceptionKind::serverDefined, 404), false},
                    ReportCase{"Undefined503", server(RemoteExceptionKind::serverUndefined, 503), true},
                    ReportCase{"UndefinedWithoutReply", server(RemoteExceptionKind::serverUndefined, -1), false},
                    // Without an httpErrorCode the server error's status decides.
                    ReportCase{"DefinedStatusFromServerError",
                               server(RemoteExceptionKind::serverDefined, std::nullopt, 502), true},
                    ReportCase{"DefinedNoStatusAtAll", server(RemoteExceptionKind::serverDefined, std::nullopt), false},
                    ReportCase{"CodeBeforeServerError", server(RemoteExceptionKind::serverDefined, 400, 500), false},
                    ReportCase{"BadCertificate", RemoteException(RemoteExceptionKind::badCertificate), true},
                    ReportCase{"InvalidResponse", RemoteException::invalidResponse(), true},
                    ReportCase{"Unknown", RemoteException(RemoteExceptionKind::unknown), true},
                    ReportCase{"NoInternet", RemoteException::noInternet(), false},
                    ReportCase{"Network", RemoteException(RemoteExceptionKind::network), false},
                    ReportCase{"RefreshTokenFailed", RemoteException::refreshTokenFailed(), false},
                    ReportCase{"Timeout", RemoteException(RemoteExceptionKind::timeout), false},
                    ReportCase{"Cancellation", RemoteException::cancellation(), false},
                    // Network trouble is never reported, whatever status it may carry.
                    ReportCase{"NetworkWithStatus", server(RemoteExceptionKind::network, 500, 500), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SanitizedError, NamesMethodPathKindAndStatusOnly)
{
    const std::exception_ptr failure = badResponse(503);
    const ErrorObject sanitized = sanitizedError(failure, DioExceptionMapper::map(failure));
    // The whole text is compared, so the query parameters of sampleRequest, page=2 among them,
    // would make this fail if they slipped in after the path.
    EXPECT_EQ(sanitized.text, QStringLiteral("API GET /system/status failed (serverUndefined, status: 503)"));
    // The request (address, query, headers, body) travels with the transport
    // error; the tracker must not get it.
    EXPECT_NE(sanitized.exception, failure);
    // An exception_ptr does not show its object, so the test rethrows it to check the type and to
    // see that its message agrees with the text beside it.
    try {
        std::rethrow_exception(sanitized.exception);
    } catch (const StateError &e) {
        EXPECT_EQ(e.message(), sanitized.text);
    } catch (...) {
        ADD_FAILURE() << "not a StateError";
    }
}

TEST(SanitizedError, UsesTheStatusOfTheReportRule)
{
    struct Case {
        std::exception_ptr failure;
        const char *text;
    };
    // The first two rows have no reply and show -1. In the third, a server error with status 500
    // sits beneath an unknown transport error, and the text shows serverDefined and 500: the cause
    // decides, not the transport type. The last row has a body and gives serverDefined, while the
    // 503 without a body in the test above gives serverUndefined.
    const Case cases[] = {
        {transportError(HttpErrorType::badResponse, std::nullopt, {},
                        test::sampleRequest(QStringLiteral("POST"), QStringLiteral("/network/start"))),
         "API POST /network/start failed (serverUndefined, status: -1)"},
        {transportError(HttpErrorType::badCertificate), "API GET /system/status failed (badCertificate, status: -1)"},
        {transportError(HttpErrorType::unknown, std::nullopt,
                        std::make_exception_ptr(RemoteException(RemoteExceptionKind::serverDefined, std::nullopt,
                                                                ServerError::withMessage(500, QString())))),
         "API GET /system/status failed (serverDefined, status: 500)"},
        {badResponse(500, QStringLiteral("down")), "API GET /system/status failed (serverDefined, status: 500)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sanitizedError(c.failure, DioExceptionMapper::map(c.failure)).text, QString::fromUtf8(c.text));
}

TEST(SanitizedError, NeverCarriesAnAddressOrQueryInThePath)
{
    struct Case {
        const char *path;
        const char *shown;
    };
    // A request path can be a complete address. The first row loses scheme, host and query and
    // keeps /manifest.json; the second loses query and fragment; the third shows that a plain path
    // stays as it is.
    const Case cases[] = {
        {"https://mirror.orlix.test/manifest.json?sig=abc", "/manifest.json"},
        {"/user/sessions/42?token=abc#frag", "/user/sessions/42"},
        {"/blog/how-to", "/blog/how-to"},
    };
    for (const Case &c : cases) {
        // An unknown failure with neither reply nor cause keeps kind and status the same for the
        // rows, so only the path varies.
        const std::exception_ptr failure =
            transportError(HttpErrorType::unknown, std::nullopt, {},
                           test::sampleRequest(QStringLiteral("GET"), QString::fromUtf8(c.path)));
        EXPECT_EQ(sanitizedError(failure, DioExceptionMapper::map(failure)).text,
                  QStringLiteral("API GET %1 failed (unknown, status: -1)").arg(QString::fromUtf8(c.shown)));
    }
}

TEST(SanitizedError, AnyOtherFailureIsReportedAsItIs)
{
    const std::exception_ptr failure =
        std::make_exception_ptr(TypeError(QStringLiteral("\"id\" is a text, expected a number")));
    const ErrorObject sanitized = sanitizedError(failure, DioExceptionMapper::map(failure));
    EXPECT_EQ(sanitized.text, QStringLiteral("\"id\" is a text, expected a number"));
    // Equal exception pointers refer to the same exception object, so this rules out a copy or a
    // wrapper around the failure.
    EXPECT_EQ(sanitized.exception, failure);
}

} // namespace
} // namespace orlix
