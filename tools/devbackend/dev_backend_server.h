#pragma once

#include "api_exchange.h"

#include <QAbstractHttpServer>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>

namespace orlix::devbackend {

// Routes exact method-and-path pairs to handlers (a path ending in "/{id}"
// takes any one last segment that no exact route claims) and writes every answer as
// JSON, errors included: an unknown route is a 404 in the error envelope, and
// a handler that throws is a 500, never a dead process.
class DevBackendServer : public QAbstractHttpServer {
public:
    using Handler = std::function<ApiReply(const ApiRequest &)>;

    explicit DevBackendServer(QObject *parent = nullptr);

    void route(const QString &method, const QString &path, Handler handler);
    ApiReply dispatch(const ApiRequest &request) const;

    // For tests: the next `count` requests of that method and path answer
    // `status` with `message` in the error envelope instead of reaching
    // their route.
    void failNext(const QString &method, const QString &path, int status, const QString &message, int count);
    // For tests: "METHOD path" of every API request since the last reset,
    // in arrival order.
    QStringList seenRequests() const { return seen_; }
    void forgetSeenRequests() { seen_.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void respond(const QHttpServerRequest &request, QTcpSocket *socket, const ApiReply &reply);

    std::map<std::pair<QString, QString>, Handler> routes_;
    struct Failure {
        int status = 500;
        QString message;
        int remaining = 0;
    };
    mutable std::map<std::pair<QString, QString>, Failure> failures_;
    mutable QStringList seen_;
};

} // namespace orlix::devbackend
