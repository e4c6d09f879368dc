#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <chrono>

class QNetworkReply;

namespace orlix::platform {

struct ControlApiReply {
    int status = 0;  // 0: no HTTP answer
    QByteArray body; // (a struct: QCoro tasks of std::expected<QByteArray> do not build on g++ 12)
    QString failure; // what went wrong when no answer came

    bool ok() const { return status >= 200 && status <= 299; }
};

// The engine's Clash-compatible control API on 127.0.0.1, authorised by the
// secret of the running engine. The secret goes only into request headers.
class ControlApiClient {
public:
    void setEndpoint(quint16 port, QByteArray secret);
    quint16 port() const { return port_; }

    QCoro::Task<ControlApiReply> send(QByteArray verb, QString pathAndQuery, QByteArray body = {},
                                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // The same GET without the secret: a genuine API refuses it (401).
    QCoro::Task<ControlApiReply> sendWithoutSecret(QString pathAndQuery, std::chrono::milliseconds timeout);

    // Ends every call in flight now (their callers resume with a failure), so
    // that no coroutine stays suspended on a reply that will never finish.
    void abortAll();

    // A long-running GET whose body arrives line by line; the caller owns it.
    QNetworkReply *openStream(const QString &path);

private:
    QNetworkRequest requestFor(const QString &pathAndQuery, bool withSecret = true) const;
    QCoro::Task<ControlApiReply> exchange(QNetworkRequest request, QByteArray verb, QByteArray body,
                                          std::chrono::milliseconds timeout);

    QNetworkAccessManager network_;
    quint16 port_ = 0;
    QByteArray secret_;
    QList<QPointer<QNetworkReply>> inFlight_;
};

} // namespace orlix::platform
