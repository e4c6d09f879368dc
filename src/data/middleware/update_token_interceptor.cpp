/*
 * Keeps requests in step with the stored access token. On the way out a request gets the stored
 * token, or is refused when that token cannot be renewed or the session has changed. On a 401 the
 * repository exchanges the token and the attached client sends the request again. The user may
 * sign in or out during an await, so after a failed exchange the store is read again before the
 * token is blamed.
 */
#include "data/middleware/update_token_interceptor.h"

#include "data/client/errors/dio_exception_mapper.h"
#include "data/client/http/http_client.h"
#include "data/middleware/token_rules.h"
#include "data/preference/app_preferences.h"
#include "domain/repositories/refresh_token_repository.h"
#include "shared/exceptions/remote_exception.h"
#include "shared/log/log.h"

namespace orlix {

namespace {

// For requests whose session has changed under them; the cancel type sets them apart from real
// failures.
HttpRequestError cancelled(const RequestOptions &options)
{
    return HttpRequestError(HttpErrorType::cancel, options, std::nullopt, {},
                            QStringLiteral("the access token changed"));
}

HttpRequestError rejectedWith(const RequestOptions &options, const RemoteException &exception)
{
    return HttpRequestError(HttpErrorType::unknown, options, std::nullopt, std::make_exception_ptr(exception),
                            remoteExceptionKindName(exception.kind()));
}

} // namespace

UpdateTokenInterceptor::UpdateTokenInterceptor(std::shared_ptr<AppPreferences> preferences,
                                               std::shared_ptr<RefreshTokenRepository> repository)
    : preferences_(std::move(preferences)), repository_(std::move(repository))
{
}

QCoro::Task<RequestStep> UpdateTokenInterceptor::onRequest(RequestOptions options)
{
    // Sign-in has to work while failedToken_ is set, so public calls skip the checks below and get
    // no stored token here.
    if (isPublicRequest(options))
        co_return RequestStep::next(std::move(options));
    const QString stored = co_await preferences_->_readAuthString();
    if (!stored.isEmpty()) {
        // A repeat already carries the renewed token. If the store holds a different one by now,
        // replacing the header could send the request under another session, so it is cancelled.
        const bool isRepeat = options.extras.value(QLatin1String(kRefreshTokenRetried)).toBool();
        if (isRepeat && bearerTokenOf(options) != stored)
            co_return RequestStep::reject(cancelled(options));
        // Blocks only while the refused token is still the stored one; once another is stored, the
        // mark is cleared and requests flow again.
        if (failedToken_ == stored)
            co_return RequestStep::reject(rejectedWith(options, RemoteException::refreshTokenFailed()));
        failedToken_.reset();
        options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + stored);
    } else if (options.headers.contains(QStringLiteral("Authorization"))) {
        // Signed out while the request was on its way.
        co_return RequestStep::reject(cancelled(options));
    }
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ErrorStep> UpdateTokenInterceptor::onError(HttpRequestError error)
{
    const RequestOptions &request = error.requestOptions();
    const auto carried = bearerTokenOf(request);
    const bool isRepeat = request.extras.value(QLatin1String(kRefreshTokenRetried)).toBool();
    // An exchange starts only for a 401 to a non-public request that carried a non-empty token and
    // is not a repeat. The repeat test prevents a loop: a 401 to the renewed token is passed on as
    // it is.
    if (!error.response() || error.response()->statusCode != 401 || isPublicRequest(request) || !carried ||
        carried->isEmpty() || isRepeat || !client_) {
        co_return ErrorStep::next(std::move(error));
    }
    const QString expired = *carried;

    std::optional<QString> renewed;
    std::exception_ptr thrown;
    try {
        renewed = co_await repository_->refreshToken(expired);
    } catch (...) {
        thrown = std::current_exception();
    }

    // C++ does not allow co_await inside a catch handler, so the exception is kept and dealt with
    // here, where the store can be read.
    if (thrown) {
        std::optional<RemoteException> remote;
        // Rethrown to find its type: a RemoteException is used as it is, anything else goes
        // through the mapper.
        try {
            std::rethrow_exception(thrown);
        } catch (const RemoteException &e) {
            remote = e;
        } catch (...) {
        }
        Log::e(QStringLiteral("Refresh threw (path=") + request.uriPath() + QLatin1Char(')'),
               QStringLiteral("RefreshToken"), ErrorObject::fromException(thrown), StackTrace::capture(),
               !remote.has_value());
        const RemoteException mapped = remote ? *remote : DioExceptionMapper::map(thrown);
        // A 401 from the exchange is taken as a refusal of the token. Another status, such as 503,
        // leaves failedToken_ alone, so a later request can try the exchange again.
        if (mapped.statusForReport() == 401) {
            const QString stored = co_await preferences_->_readAuthString();
            // The token is marked only if it is still stored. If it was replaced or removed during
            // the exchange, the refusal concerns an old session and the request is just cancelled.
            if (stored == expired) {
                failedToken_ = expired;
                co_return ErrorStep::reject(rejectedWith(request, RemoteException::refreshTokenFailed()));
            }
            co_return ErrorStep::reject(cancelled(request));
        }
        co_return ErrorStep::reject(HttpRequestError(HttpErrorType::unknown, request, std::nullopt,
                                                     std::make_exception_ptr(mapped),
                                                     remoteExceptionKindName(mapped.kind())));
    }

    // The exchange ended without an exception but gave no token. An unchanged store means an
    // invalid reply; a changed one means the session moved on meanwhile.
    if (!renewed || renewed->isEmpty()) {
        const QString stored = co_await preferences_->_readAuthString();
        if (stored == expired)
            co_return ErrorStep::reject(rejectedWith(request, RemoteException::invalidResponse()));
        co_return ErrorStep::reject(cancelled(request));
    }

    RequestOptions repeat = request;
    // The new token must be in the store by now, because onRequest cancels a repeat whose header
    // differs from the stored token.
    repeat.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *renewed);
    repeat.extras.insert(QLatin1String(kRefreshTokenRetried), true);
    std::optional<HttpResponse> answer;
    std::optional<HttpRequestError> repeatError;
    try {
        answer = co_await client_->fetch(std::move(repeat));
    } catch (const HttpRequestError &e) {
        repeatError = e;
    }
    // The caller sees the outcome of the repeat, its error or its reply, in place of the first
    // 401.
    if (repeatError)
        co_return ErrorStep::reject(std::move(*repeatError));
    co_return ErrorStep::resolve(std::move(*answer));
}

} // namespace orlix
