/*
 * Converts each HTTP request into an ApiRequest, lets dispatch() pick the reply and writes that as
 * JSON. dispatch() works in a fixed order: record the request, apply a planned failure, find the
 * route, check the nesting, run the handler. A request is therefore recorded even when it ends in
 * an error. No socket is involved until respond(), so dispatch() can also be called directly.
 */
#include "dev_backend_server.h"

#include "shared/json/json_limits.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QUrl>

#include <exception>

namespace orlix::devbackend {

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    // The enum key, such as "Get", becomes "GET" to match the upper-case route keys; a value
    // without a key becomes "UNKNOWN".
    const char *key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(static_cast<int>(method));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

ApiRequest toApiRequest(const QHttpServerRequest &request)
{
    ApiRequest api;
    api.method = methodName(request.method());
    api.path = request.url().path();
    // Kept encoded so that an escaped "&" inside a value is not mistaken for a separator; the
    // nesting check decodes its own copy.
    api.query = request.url().query(QUrl::FullyEncoded);
    for (const auto &[name, value] : request.headers())
        api.headers.append({name, value});
    api.body = request.body();
    return api;
}

} // namespace

DevBackendServer::DevBackendServer(QObject *parent) : QAbstractHttpServer(parent) {}

void DevBackendServer::route(const QString &method, const QString &path, Handler handler)
{
    // Registering the same method and path again replaces the earlier handler.
    routes_[{method.toUpper(), path}] = std::move(handler);
}

void DevBackendServer::failNext(const QString &method, const QString &path, int status, const QString &message,
                                int count)
{
    // A new plan replaces what is left of the old one; the counts do not add up.
    failures_[{method.toUpper(), path}] = Failure{status, message, count};
}

ApiReply DevBackendServer::dispatch(const ApiRequest &request) const
{
    if (!request.path.startsWith(QStringLiteral("/__control/")))
        seen_.append(request.method + QLatin1Char(' ') + request.path);
    // This comes before the route lookup, so a path without a route can fail on demand too. The
    // key is the path as requested, "/support/12" and not "/support/{id}".
    if (auto failing = failures_.find({request.method, request.path});
        failing != failures_.end() && failing->second.remaining > 0) {
        --failing->second.remaining;
        return ApiReply::error(failing->second.status, failing->second.message);
    }
    auto found = routes_.find({request.method, request.path});
    if (found == routes_.end()) {
        // "/support/{id}" stands for any one last segment under "/support".
        const qsizetype slash = request.path.lastIndexOf(QLatin1Char('/'));
        // For "/support/12" the last slash is at 8, so "/support/{id}" is tried. "/support/" has
        // no last segment and "/12" has no parent, so neither gets a second lookup.
        if (slash > 0 && slash + 1 < request.path.size())
            found = routes_.find({request.method, request.path.left(slash) + QStringLiteral("/{id}")});
    }
    if (found == routes_.end())
        return ApiReply::error(404, QStringLiteral("error.not_found"));
    // The JSON library recurses once per level when it copies or prints a
    // value: a small body nested 100,000 deep would end the process.
    if (jsonNestsDeeperThan(request.body) ||
        jsonNestsDeeperThan(QUrl::fromPercentEncoding(request.query.toUtf8()).toUtf8()))
        return ApiReply::error(400, QStringLiteral("error.too_deep"));
    try {
        return found->second(request);
    } catch (const std::exception &) {
        return ApiReply::error(500, QStringLiteral("error.internal"));
    }
}

bool DevBackendServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // dispatch() has an answer for unknown routes as well, so the request always counts as
    // handled.
    respond(request, socket, dispatch(toApiRequest(request)));
    return true;
}

void DevBackendServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    respond(request, socket, ApiReply::error(404, QStringLiteral("error.not_found")));
}

void DevBackendServer::respond(const QHttpServerRequest &request, QTcpSocket *socket, const ApiReply &reply)
{
    // Bytes that are not valid UTF-8 are replaced, because dump() would otherwise throw here,
    // outside the try block in dispatch().
    const QByteArray body = QByteArray::fromStdString(reply.body.dump(-1, ' ', false, Json::error_handler_t::replace));
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
    // The short form writes the content type and length itself. Extra headers need the long form,
    // in the order status line, headers, body, with the length counted in bytes.
    if (reply.headers.isEmpty()) {
        responder.write(body, "application/json", status);
        return;
    }
    responder.writeStatusLine(status);
    responder.writeHeader("Content-Type", "application/json");
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    for (const auto &[name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeBody(body);
}

} // namespace orlix::devbackend
