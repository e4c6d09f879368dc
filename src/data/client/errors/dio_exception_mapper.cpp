/*
 * Turns the exception a request ended with into one RemoteException and, in builds without NDEBUG,
 * prints a report about it to stderr. Classification rethrows the stored exception and picks a
 * kind by its type; a transport error is sorted further by its own type and, when that is unknown,
 * by its cause. The report needs both the original exception and the mapped one, so mapping runs
 * first. The request's address, headers and body go through the credential masks before they are
 * printed.
 */
#include "data/client/errors/dio_exception_mapper.h"

#include "data/client/errors/credential_mask.h"
#include "data/client/errors/error_body_message.h"
#include "data/client/errors/error_response_mapper.h"
#include "data/client/http/http_request_error.h"
#include "shared/exceptions/error_categories.h"
#include "shared/exceptions/timeout_exception.h"

#include <QStringList>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <typeinfo>

namespace orlix {

namespace {

#ifdef NDEBUG
constexpr bool kDeveloperConsole = false;
#else
constexpr bool kDeveloperConsole = true;
#endif

const QString kSeparator = QString(48, QChar(0x2500));

// For failures without a usable status code or server message: both stay empty, and the original
// exception travels along as the root.
RemoteException withRoot(RemoteExceptionKind kind, std::exception_ptr error)
{
    return RemoteException(kind, std::nullopt, std::nullopt, ErrorObject::fromException(error));
}

// What a cause of a transport error of type "unknown" says about the failure.
RemoteException mapUnknownTransport(const HttpRequestError &transport, std::exception_ptr error)
{
    if (!transport.cause())
        return withRoot(RemoteExceptionKind::unknown, error);
    try {
        // An exception_ptr can't be inspected directly, so the cause is thrown again and sorted by
        // the catch clauses. The clauses below attach `error`, the whole transport error, rather
        // than the inner cause, so the request details stay reachable from the root.
        std::rethrow_exception(transport.cause());
    } catch (const RemoteException &cause) {
        // A cause that was already mapped is returned as it is, keeping its own kind and status
        // instead of being wrapped a second time.
        return cause;
    } catch (const NetworkIoError &) {
        return withRoot(RemoteExceptionKind::network, error);
    } catch (const std::system_error &) {
        return withRoot(RemoteExceptionKind::network, error);
    } catch (const FormatError &) {
        return withRoot(RemoteExceptionKind::network, error);
    } catch (const Json::parse_error &) {
        return withRoot(RemoteExceptionKind::network, error);
    } catch (const TlsError &) {
        return withRoot(RemoteExceptionKind::badCertificate, error);
    } catch (const TimeoutException &) {
        return withRoot(RemoteExceptionKind::timeout, error);
    } catch (...) {
        return withRoot(RemoteExceptionKind::unknown, error);
    }
}

// Only the badResponse case looks at the reply; the other types are decided by the transport type
// alone, or by the cause for unknown. `error` must be the pointer that holds `transport`, since it
// becomes the root.
RemoteException mapTransport(const HttpRequestError &transport, std::exception_ptr error)
{
    switch (transport.type()) {
    case HttpErrorType::connectionTimeout:
    case HttpErrorType::sendTimeout:
    case HttpErrorType::receiveTimeout:
        return withRoot(RemoteExceptionKind::timeout, error);
    case HttpErrorType::badCertificate:
        return withRoot(RemoteExceptionKind::badCertificate, error);
    case HttpErrorType::badResponse: {
        const auto &response = transport.response();
        // Redirects are never followed: one is a reply the call cannot use,
        // not a fault of the connection or of the server's certificate.
        if (response && response->statusCode >= 300 && response->statusCode <= 399) {
            // The status is kept, so a 302 arrives as invalidResponse with code 302, whether or
            // not it had a body.
            return RemoteException(RemoteExceptionKind::invalidResponse, response->statusCode, std::nullopt,
                                   ErrorObject::fromException(error));
        }
        // A body that is JSON null counts as no body. A 500 with `null` therefore ends as
        // serverUndefined, while a 500 with a JSON object ends as serverDefined.
        const bool hasBody = response && response->hasBody() && !(response->json() && response->json()->is_null());
        if (hasBody) {
            const int status = response->statusCode;
            // The messages read from the body are passed on here in place of the original
            // exception. The status goes both into the exception and into its ServerError.
            return RemoteException(RemoteExceptionKind::serverDefined, status,
                                   ServerError(status, BaseErrorResponseMapper::messagesOf(response->body)));
        }
        // A status of -1 marks a badResponse error that carries no reply at all.
        return RemoteException(RemoteExceptionKind::serverUndefined, response ? response->statusCode : -1, std::nullopt,
                               ErrorObject::fromException(error));
    }
    case HttpErrorType::cancel:
        // The original exception is not passed on for a cancelled call.
        return RemoteException::cancellation();
    case HttpErrorType::connectionError:
        return withRoot(RemoteExceptionKind::network, error);
    case HttpErrorType::unknown:
        return mapUnknownTransport(transport, error);
    }
    // Every listed type returns inside the switch, so this is reached only by a value outside the
    // listed enumerators.
    return withRoot(RemoteExceptionKind::unknown, error);
}

// Sorts errors that reach the mapper without an HttpRequestError around them, and hands wrapped
// ones to mapTransport. Text that is not JSON (parse_error) counts as a network failure, whereas
// valid JSON of the wrong type (type_error, TypeError) counts as invalidResponse.
RemoteException mapChecked(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined, so this check has to come before the try
    // block.
    if (!error)
        return withRoot(RemoteExceptionKind::unknown, error);
    try {
        std::rethrow_exception(error);
    } catch (const HttpRequestError &transport) {
        return mapTransport(transport, error);
    } catch (const NetworkIoError &) {
        return withRoot(RemoteExceptionKind::network, error);
    } catch (const std::system_error &) {
        return withRoot(RemoteExceptionKind::network, error);
    } catch (const FormatError &) {
        return withRoot(RemoteExceptionKind::network, error);
    } catch (const Json::parse_error &) {
        return withRoot(RemoteExceptionKind::network, error);
    } catch (const TimeoutException &) {
        return withRoot(RemoteExceptionKind::timeout, error);
    } catch (const TypeError &) {
        return withRoot(RemoteExceptionKind::invalidResponse, error);
    } catch (const Json::type_error &) {
        // A record reader that asked the JSON library for the wrong type.
        return withRoot(RemoteExceptionKind::invalidResponse, error);
    } catch (...) {
        return withRoot(RemoteExceptionKind::unknown, error);
    }
}

QString typeName(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, which is why the pointer's deleter is std::free
    // and not delete.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    // When demangling fails, the raw name from type_info is used.
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(type.name());
}

// The type and the text of a stored exception, the text masked.
std::pair<QString, QString> describe(std::exception_ptr error)
{
    if (!error)
        return {QStringLiteral("none"), QStringLiteral("none")};
    try {
        std::rethrow_exception(error);
    } catch (const RemoteException &e) {
        // A RemoteException is described by its kind. This clause stands before the std::exception
        // one, so that the general clause cannot take it first.
        return {QStringLiteral("orlix::RemoteException"), remoteExceptionKindName(e.kind())};
    } catch (const std::exception &e) {
        // std::exception is polymorphic, so typeid on the reference gives the type actually
        // thrown, not the base class.
        return {typeName(typeid(e)), maskCredentialsInText(QString::fromUtf8(e.what()))};
    } catch (...) {
        return {QStringLiteral("unknown"), QStringLiteral("unknown")};
    }
}

QString requestBodyText(const RequestBody &body)
{
    if (const auto *json = std::get_if<Json>(&body))
        return jsonText(maskCredentials(*json));
    if (const auto *bytes = std::get_if<QByteArray>(&body)) {
        // Bytes that parse as JSON are masked by key, at any depth. Other bytes have no keys to go
        // by and are masked as free text.
        const auto parsed = parseJson(*bytes);
        if (!parsed)
            return maskCredentialsInText(QString::fromUtf8(*bytes));
        return jsonText(maskCredentials(*parsed));
    }
    return QStringLiteral("null");
}

// Prefers the code the server put into the body: {"_error": {"code": 404}} gives "404". If the
// body is not an object, or "_error" or its "code" is missing or unusable, the HTTP status is used
// instead.
QString backendCode(const HttpResponse &response)
{
    const Json *json = response.json();
    if (json && json->is_object()) {
        const auto error = json->find("_error");
        if (error != json->end() && error->is_object()) {
            const auto code = error->find("code");
            if (code != error->end() && !code->is_null())
                return code->is_string() ? jsonString(*code) : jsonText(*code);
        }
    }
    return QString::number(response.statusCode);
}

// `mapped` must be the mapping of this same `error`, since its kind chooses the layout and its
// messages fill it. Only the badResponse and unknown types produce lines; for the rest the joined
// text is empty, which the caller takes as nothing to print.
QString transportReport(const HttpRequestError &transport, std::exception_ptr error, const RemoteException &mapped)
{
    const RequestOptions &request = transport.requestOptions();
    const QString address = maskUrl(request.uri());
    QStringList lines;
    switch (transport.type()) {
    case HttpErrorType::badResponse: {
        const auto &response = transport.response();
        if (mapped.kind() == RemoteExceptionKind::serverDefined && response) {
            const Json messages = maskCredentials(mapped.generalMessages());
            // The text the caller will see; the messages map when the body gives none.
            const QString message = maskCredentialsInText(errorBodyMessageText(error));
            lines << kSeparator
                  << QStringLiteral("NETWORK ERROR WITH STATUS CODE %1 %2")
                         .arg(response->statusCode)
                         .arg(mapText(messages))
                  << QStringLiteral("🔴 BACKEND CODE: ") + backendCode(*response)
                  << QStringLiteral("🔴 BACKEND MESSAGE: ") + (message.isEmpty() ? mapText(messages) : message)
                  << QStringLiteral("🟣 REQUEST TO: ") + address
                  << QStringLiteral("🟣 PARAMETERS: ") + requestBodyText(request.body) << kSeparator;
        } else {
            // Redirects and replies without a body end here, and the request headers are listed as
            // well. A missing reply is shown as status 0, although the mapped exception carries
            // -1.
            lines << kSeparator
                  << QStringLiteral("NETWORK ERROR WITH STATUS CODE %1 %2")
                         .arg(response ? response->statusCode : 0)
                         .arg(response ? response->statusMessage : QString())
                  << QStringLiteral("🟣 REQUEST TO: ") + address
                  << QStringLiteral("🟣 PARAMETERS: ") + requestBodyText(request.body)
                  << QStringLiteral("🟣 HEADERS: ") + maskedHeadersText(request.headers) << kSeparator;
        }
        break;
    }
    case HttpErrorType::unknown: {
        // Without a cause, both the type and the text read "none".
        const auto [innerType, inner] = describe(transport.cause());
        lines << QStringLiteral("⚠️ Request failed with a transport error of type ") +
                     httpErrorTypeName(transport.type())
              << QStringLiteral("Inner error type: ") + innerType << QStringLiteral("Inner error: ") + inner
              << QStringLiteral("Request URI: ") + address;
        break;
    }
    default:
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

// Rethrows the error once more to choose the wording. Types without a clause of their own give an
// empty string, as does a null pointer.
QString report(std::exception_ptr error, const RemoteException &mapped)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const HttpRequestError &transport) {
        return transportReport(transport, error, mapped);
    } catch (const TypeError &e) {
        return QStringLiteral("⚠️ Reply of an unexpected type: ") + QString::fromUtf8(e.what());
    } catch (const Json::type_error &e) {
        return QStringLiteral("⚠️ Reply of an unexpected type: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace

RemoteException DioExceptionMapper::map(std::exception_ptr error)
{
    // The optional lets the result be built inside the try block and still be used after it.
    std::optional<RemoteException> mapped;
    try {
        mapped.emplace(mapChecked(error));
    } catch (...) {
        // Only running out of memory gets here; keep the promise not to throw
        // with the plainest exception there is.
        return RemoteException(RemoteExceptionKind::unknown);
    }
    if (kDeveloperConsole) {
        try {
            // The report gets the result by const reference and runs in its own try block, so a
            // failure here leaves the mapping intact.
            const QString text = report(error, *mapped);
            if (!text.isEmpty())
                std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        } catch (...) {
            // A development aid must not change what the caller gets.
        }
    }
    // The value sits inside the optional, so a plain return would copy it; the explicit move
    // avoids that.
    return std::move(*mapped);
}

// Builds the report in every kind of build and returns it instead of printing it. It maps the
// error afresh and, unlike map, lets an exception raised on the way reach the caller.
QString DioExceptionMapper::consoleReport(std::exception_ptr error)
{
    return report(error, mapChecked(error));
}

} // namespace orlix
