/*
 * Gives failed requests their printable form. The constructor captures a stack trace and builds
 * the text once through toString, which uses httpErrorTypeName for the type.
 */
#include "data/client/http/http_request_error.h"

namespace orlix {

QString httpErrorTypeName(HttpErrorType type)
{
    switch (type) {
    case HttpErrorType::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpErrorType::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpErrorType::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpErrorType::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpErrorType::badResponse:
        return QStringLiteral("badResponse");
    case HttpErrorType::cancel:
        return QStringLiteral("cancel");
    case HttpErrorType::connectionError:
        return QStringLiteral("connectionError");
    case HttpErrorType::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("unknown");
}

// `where` defaults to the place that constructs the error, so the trace starts from there.
HttpRequestError::HttpRequestError(HttpErrorType type, RequestOptions requestOptions,
                                   std::optional<HttpResponse> response, std::exception_ptr cause, QString message,
                                   std::source_location where)
    : type_(type), requestOptions_(std::move(requestOptions)), response_(std::move(response)), cause_(std::move(cause)),
      message_(std::move(message)), stackTrace_(StackTrace::capture(where))
{
    // what() hands out a pointer into this string, so it has to be stored. It is built in the
    // body, once the type and message it reads are set.
    text_ = toString().toStdString();
}

QString HttpRequestError::toString() const
{
    QString text = QStringLiteral("HttpRequestError [") + httpErrorTypeName(type_) + QLatin1Char(']');
    if (!message_.isEmpty())
        text += QStringLiteral(": ") + message_;
    return text;
}

} // namespace orlix
