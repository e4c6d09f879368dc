#include "data/client/errors/report_rules.h"

#include "data/client/http/http_request_error.h"
#include "shared/exceptions/state_error.h"

#include <QUrl>

namespace orlix {

namespace {

// The caller's path, cut to its path part should it hold more: an absolute
// address (the endpoint client's) or a query written into the path.
QString pathOnly(const QString &path)
{
    qsizetype end = path.size();
    for (const QChar mark : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = path.indexOf(mark);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString cut = path.left(end);
    if (!cut.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !cut.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return cut;
    return QUrl(cut).path();
}

} // namespace

bool shouldReport(const RemoteException &exception)
{
    switch (exception.kind()) {
    case RemoteExceptionKind::serverDefined:
    case RemoteExceptionKind::serverUndefined:
        return exception.statusForReport() >= 500;
    case RemoteExceptionKind::badCertificate:
    case RemoteExceptionKind::invalidResponse:
    case RemoteExceptionKind::unknown:
        return true;
    case RemoteExceptionKind::noInternet:
    case RemoteExceptionKind::network:
    case RemoteExceptionKind::refreshTokenFailed:
    case RemoteExceptionKind::timeout:
    case RemoteExceptionKind::cancellation:
        return false;
    }
    return true;
}

ErrorObject sanitizedError(std::exception_ptr failure, const RemoteException &exception)
{
    if (!failure)
        return ErrorObject::fromException(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const HttpRequestError &transport) {
        const RequestOptions &request = transport.requestOptions();
        const QString text = QStringLiteral("API %1 %2 failed (%3, status: %4)")
                                 .arg(request.method, pathOnly(request.path), remoteExceptionKindName(exception.kind()))
                                 .arg(exception.statusForReport());
        // A state error of its own: the transport error would carry the
        // request along to the tracker.
        return ErrorObject{text, std::make_exception_ptr(StateError(text))};
    } catch (...) {
        return ErrorObject::fromException(failure);
    }
}

} // namespace orlix
