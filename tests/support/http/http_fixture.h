#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace orlix::test {

// One request as it reached the fixture.
struct RecordedRequest {
    QString method;
    QString path;  // as sent, still percent-encoded, without the query
    QString query; // as sent, still percent-encoded, without the '?'
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // First value of the header, the name compared without regard to case;
    // empty when the request has none.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // A query parameter, decoded; empty when absent.
    QString queryItem(const QString &name) const;
};

// A scriptable HTTP/1.1 server on 127.0.0.1 for tests, on a port the system
// picks. It runs on the test's own event loop (no threads), so the order of
// what a test sees does not depend on scheduling.
//
// Routes match the method and the exact path (no query). A request to a route
// that was not scripted is answered 599 and counted as unexpected; verify(),
// or the destructor, turns each unexpected request into a test failure.
// Connections are kept alive unless the client asks to close them.
//
// Note: Qt's network access manager sends a request again on a new connection
// when a kept-alive connection closes before any reply byte, so a route
// answering closeWithoutReply is usually hit more than once per client call.
class HttpFixture {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        // Sent as given; a Content-Length or Connection header named here
        // replaces the one the fixture would write.
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Held back on a real (precise) timer; keep it short in tests.
        std::chrono::milliseconds delay{0};
        // Never answered: the connection stays open until the client gives up
        // or the fixture goes away.
        bool hang = false;
        // The connection is dropped as soon as the request is read.
        bool closeWithoutReply = false;

        // Helpers, since designated initializers that leave members out warn
        // on g++ 12 (-Wmissing-field-initializers).
        static Reply json(int status, QByteArray body);
        static Reply text(int status, QByteArray body);
        static Reply hanging();
        static Reply dropped(); // closeWithoutReply
        Reply withHeader(QByteArray name, QByteArray value) const;
        Reply after(std::chrono::milliseconds wait) const; // the same reply, delayed
    };
    using Handler = std::function<Reply(const RecordedRequest &)>;

    HttpFixture();
    virtual ~HttpFixture();
    HttpFixture(const HttpFixture &) = delete;
    HttpFixture &operator=(const HttpFixture &) = delete;

    QString baseUrl() const;
    quint16 port() const;

    // A later script for the same method and path replaces the earlier one.
    void on(const QString &method, const QString &path, Reply reply);
    void on(const QString &method, const QString &path, Handler handler);
    // The n-th hit gets the n-th reply; the last one repeats.
    void onSequence(const QString &method, const QString &path, QList<Reply> replies);

    QList<RecordedRequest> requests() const { return requests_; }
    int count(const QString &method, const QString &path) const;
    QList<RecordedRequest> unexpectedRequests() const { return unexpected_; }

    // Runs the event loop until `total` requests in all have arrived or
    // `limit` has passed; answers whether they arrived.
    bool waitForRequests(int total, std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Reports every unexpected request and every malformed one as a test
    // failure, then forgets them (so each is reported once).
    void verify();

protected:
    HttpFixture(std::unique_ptr<QTcpServer> server, QString scheme);

private:
    class Connection;

    void listen();
    void acceptPending();
    void readFrom(Connection *connection);
    bool takeRequest(Connection *connection);
    void answer(Connection *connection, RecordedRequest request);
    void send(Connection *connection, const Reply &reply, bool headOnly);
    void fail(Connection *connection, int status, const QString &problem);
    Handler routeFor(const QString &method, const QString &path) const;

    std::unique_ptr<QTcpServer> server_;
    QString scheme_;
    std::map<std::pair<QString, QString>, Handler> routes_;
    QList<RecordedRequest> requests_;
    QList<RecordedRequest> unexpected_;
    QStringList problems_;
    QList<QPointer<Connection>> connections_;
    std::function<void()> recorded_; // set while waitForRequests runs
};

} // namespace orlix::test
