/*
 * Serves scripted HTTP replies on a loopback port and records what clients send. Bytes go from
 * acceptPending to readFrom, which lets takeRequest cut whole requests from the connection's
 * buffer; answer then runs the route's handler and send writes the reply. Requests without a route
 * and protocol errors are collected, and verify turns them into test failures, at the latest in
 * the destructor. Everything runs on Qt's event loop, so the thread that owns the fixture has to
 * keep it turning.
 */
#include "support/http/http_fixture.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace orlix::test {

namespace {

// Bounds that keep a broken client from making the fixture buffer without end.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// Compared with the announced Content-Length, so an oversized body is refused before it is
// collected.
constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 599:
        // The status that answer() sends when no route matches.
        return "Unexpected Request";
    default:
        // Scripts may use any number, so an unlisted one still gets a phrase.
        return "Status";
    }
}

// No body, and so no length, may follow these statuses.
bool statusHasBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // Of repeated headers the first is returned. An absent header and one with an empty value look
    // the same here; hasHeader tells them apart.
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto &h) { return sameName(h.first, name); });
}

QString RecordedRequest::queryItem(const QString &name) const
{
    // Percent escapes are decoded, so a%20b gives "a b", but QUrlQuery leaves a plus sign as it
    // is.
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}

HttpFixture::Reply HttpFixture::Reply::json(int status, QByteArray body)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return reply;
}

HttpFixture::Reply HttpFixture::Reply::text(int status, QByteArray body)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/plain; charset=utf-8"));
    return reply;
}

// The request is still recorded, but its connection stays open and silent.
HttpFixture::Reply HttpFixture::Reply::hanging()
{
    Reply reply;
    reply.hang = true;
    return reply;
}

HttpFixture::Reply HttpFixture::Reply::dropped()
{
    Reply reply;
    reply.closeWithoutReply = true;
    return reply;
}

// Works on a copy, so a shared reply can be varied without changing the original.
HttpFixture::Reply HttpFixture::Reply::after(std::chrono::milliseconds wait) const
{
    Reply copy = *this;
    copy.delay = wait;
    return copy;
}

HttpFixture::Reply HttpFixture::Reply::withHeader(QByteArray name, QByteArray value) const
{
    Reply copy = *this;
    // Appended, not replaced: using the same name twice sends two header lines.
    copy.headers.append({std::move(name), std::move(value)});
    return copy;
}

// One client connection. Everything that reacts to the socket uses this object
// as its context, so deleting it silences the socket's signals and timers.
class HttpFixture::Connection : public QObject {
public:
    // The socket starts as a child of the server; taking it over makes it go away together with
    // this object.
    Connection(QTcpSocket *socket, QObject *parent) : QObject(parent), socket(socket) { socket->setParent(this); }

    QTcpSocket *socket;
    QByteArray buffer;
    bool busy = false;            // a reply is being held back: later requests wait
    bool closeAfterReply = false; // the client asked to close, or the request was bad
    // Set before or when the socket closes. The object may live on until deleteLater runs, and
    // this flag stops parsing and sending in the meantime.
    bool closed = false;
};

HttpFixture::HttpFixture() : HttpFixture(std::make_unique<QTcpServer>(), QStringLiteral("http")) {}

HttpFixture::HttpFixture(std::unique_ptr<QTcpServer> server, QString scheme)
    : server_(std::move(server)), scheme_(std::move(scheme))
{
    listen();
}

HttpFixture::~HttpFixture()
{
    // The order matters: the sockets' signals are cut before abort(), so no handler runs during
    // teardown, then the server goes with the Connection objects it owns, and only then are the
    // collected problems reported.
    for (const QPointer<Connection> &connection : std::as_const(connections_)) {
        if (!connection)
            continue;
        // This is QObject's disconnect, which drops the signal connections; abort() is what closes
        // the network side.
        connection->socket->disconnect();
        connection->socket->abort();
    }
    connections_.clear();
    server_.reset();
    verify();
}

void HttpFixture::listen()
{
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(),
                     [this] { acceptPending(); });
    // Port 0 asks the system for a free port, which port() reads back. A failure throws, so no
    // fixture exists without a listening server.
    if (!server_->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("HTTP fixture cannot listen: " + server_->errorString().toStdString());
}

QString HttpFixture::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme_).arg(port());
}

quint16 HttpFixture::port() const
{
    return server_ ? server_->serverPort() : 0;
}

void HttpFixture::on(const QString &method, const QString &path, Reply reply)
{
    on(method, path, Handler([reply = std::move(reply)](const RecordedRequest &) { return reply; }));
}

void HttpFixture::on(const QString &method, const QString &path, Handler handler)
{
    // A later script for the same method and path replaces the earlier one. The method is stored
    // in upper case to match routeFor; the path is compared exactly and without its query.
    routes_[{method.toUpper(), path}] = std::move(handler);
}

void HttpFixture::onSequence(const QString &method, const QString &path, QList<Reply> replies)
{
    if (replies.isEmpty()) {
        ADD_FAILURE() << "HTTP fixture: an empty sequence for " << method.toStdString() << ' ' << path.toStdString();
        return;
    }
    // Shared, because routeFor hands out a copy of the handler: a counter held by value would
    // start at 0 on each request.
    auto next = std::make_shared<qsizetype>(0);
    on(method, path, Handler([replies = std::move(replies), next](const RecordedRequest &) {
           // The last reply repeats: with three replies, calls one to five use the indexes 0, 1,
           // 2, 2 and 2.
           const qsizetype index = std::min(*next, replies.size() - 1);
           ++*next;
           return replies.at(index);
       }));
}

int HttpFixture::count(const QString &method, const QString &path) const
{
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const RecordedRequest &r) {
        return r.method.compare(method, Qt::CaseInsensitive) == 0 && r.path == path;
    }));
}

// Counts from the fixture's start, not from this call. It spins a nested event loop, so the server
// and the client under test keep working during the wait.
bool HttpFixture::waitForRequests(int total, std::chrono::milliseconds limit)
{
    if (requests_.size() >= total)
        return true;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    guard.setTimerType(Qt::PreciseTimer);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Refers to local variables, so it has to be reset before this function returns.
    recorded_ = [&] {
        if (requests_.size() >= total)
            loop.quit();
    };
    guard.start(limit);
    loop.exec();
    recorded_ = nullptr;
    // Checked again because the loop also ends on the timeout.
    return requests_.size() >= total;
}

void HttpFixture::verify()
{
    for (const RecordedRequest &request : std::as_const(unexpected_)) {
        ADD_FAILURE() << "HTTP fixture: unexpected request " << request.method.toStdString() << ' '
                      << request.path.toStdString()
                      << (request.query.isEmpty() ? std::string() : '?' + request.query.toStdString());
    }
    for (const QString &problem : std::as_const(problems_))
        ADD_FAILURE() << "HTTP fixture: " << problem.toStdString();
    // Cleared so that the destructor does not report again what an explicit call already reported.
    unexpected_.clear();
    problems_.clear();
}

void HttpFixture::acceptPending()
{
    // A QPointer turns null once its Connection is deleted; dropping those keeps the list from
    // growing.
    connections_.removeIf([](const QPointer<Connection> &c) { return c.isNull(); });
    while (server_->hasPendingConnections()) {
        QTcpSocket *socket = server_->nextPendingConnection();
        if (!socket)
            break;
        auto *connection = new Connection(socket, server_.get());
        connections_.append(connection);
        QObject::connect(socket, &QTcpSocket::readyRead, connection, [this, connection] { readFrom(connection); });
        QObject::connect(socket, &QTcpSocket::disconnected, connection, [connection] {
            connection->closed = true;
            connection->deleteLater();
        });
        // A socket that closed before the handlers were attached will not signal it again, so its
        // Connection is deleted here.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            connection->deleteLater();
            continue;
        }
        // Bytes that came in before readyRead was connected would otherwise wait for the next
        // signal.
        if (socket->bytesAvailable() > 0)
            readFrom(connection);
    }
}

void HttpFixture::readFrom(Connection *connection)
{
    if (connection->closed)
        return;
    connection->buffer += connection->socket->readAll();
    // One read may hold several requests, which are answered in order. A delayed or hanging reply
    // sets busy and stops the loop, leaving the rest in the buffer.
    while (!connection->busy && !connection->closed && takeRequest(connection)) {
    }
}

// Returns true after one whole request was removed and answered. False means that more bytes are
// needed or that the request was refused; while bytes are missing the request stays in the buffer
// and is parsed again from its start.
bool HttpFixture::takeRequest(Connection *connection)
{
    QByteArray &buffer = connection->buffer;
    // A client may send empty lines between requests.
    while (buffer.startsWith("\r\n"))
        buffer.remove(0, 2);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > kMaxHeadBytes)
            fail(connection, 431, QStringLiteral("a request head longer than %1 bytes").arg(kMaxHeadBytes));
        return false;
    }

    // Splitting at the newline leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Only targets that begin with a slash are accepted, so proxy-style absolute addresses are
    // refused.
    if (requestLine.size() != 3 || requestLine.at(0).isEmpty() || !requestLine.at(1).startsWith('/') ||
        !requestLine.at(2).startsWith("HTTP/1.")) {
        fail(
            connection, 400,
            QStringLiteral("a malformed request line: %1").arg(QString::fromLatin1(lines.first().trimmed().left(200))));
        return false;
    }

    RecordedRequest request;
    request.method = QString::fromLatin1(requestLine.at(0));
    const QByteArray &target = requestLine.at(1);
    const qsizetype question = target.indexOf('?');
    // For /a?x=1 the path is /a and the query x=1. Both stay percent-encoded, so routes have to be
    // scripted in encoded form.
    request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
    request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));

    // Without a Content-Length the request has no body.
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Covers a missing colon (-1) and an empty name (0).
        if (colon <= 0) {
            fail(connection, 400, QStringLiteral("a malformed header line in %1 %2").arg(request.method, request.path));
            return false;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (sameName(name, "Content-Length")) {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || length < 0 || length > kMaxBodyBytes) {
                fail(connection, 400,
                     QStringLiteral("a bad Content-Length in %1 %2").arg(request.method, request.path));
                return false;
            }
        } else if (sameName(name, "Transfer-Encoding")) {
            // The end of a body is found by its length alone, so chunked bodies cannot be read.
            fail(connection, 501,
                 QStringLiteral("a request body in transfer coding (%1 %2)").arg(request.method, request.path));
            return false;
        }
    }

    // Skips the four bytes of the blank line: a head ending at 20 puts the body at 24, and with a
    // length of 5 the request is complete at 29 bytes.
    const qsizetype bodyStart = headEnd + 4;
    if (buffer.size() - bodyStart < length)
        return false;
    request.body = buffer.mid(bodyStart, length);
    // Takes away this request only; what follows belongs to the next one.
    buffer.remove(0, bodyStart + length);

    const QByteArray connectionHeader = request.header("Connection").toLower();
    const bool http10 = requestLine.at(2) == "HTTP/1.0";
    // HTTP/1.1 keeps the connection unless told to close; HTTP/1.0 closes it unless keep-alive is
    // asked for.
    connection->closeAfterReply =
        connectionHeader.contains("close") || (http10 && !connectionHeader.contains("keep-alive"));
    answer(connection, std::move(request));
    return true;
}

void HttpFixture::answer(Connection *connection, RecordedRequest request)
{
    const bool headOnly = request.method == QLatin1String("HEAD");
    Reply reply;
    if (Handler handler = routeFor(request.method, request.path)) {
        // Handlers run inside a Qt slot, and an exception must not travel through the event loop,
        // so it becomes a problem for verify() and a 500 for the client.
        try {
            reply = handler(request);
        } catch (const std::exception &error) {
            problems_.append(QStringLiteral("the script for %1 %2 threw: %3")
                                 .arg(request.method, request.path, QString::fromUtf8(error.what())));
            reply = Reply::text(500, "the fixture's script threw");
        } catch (...) {
            problems_.append(QStringLiteral("the script for %1 %2 threw").arg(request.method, request.path));
            reply = Reply::text(500, "the fixture's script threw");
        }
    } else {
        // Kept in both lists: here for verify(), and below so that count() and waitForRequests()
        // see it.
        unexpected_.append(request);
        reply =
            Reply::text(599, QStringLiteral("no reply scripted for %1 %2").arg(request.method, request.path).toUtf8());
    }
    // Recorded after the handler but before anything is sent, so a client that has its reply can
    // rely on the request being listed.
    requests_.append(std::move(request));
    if (recorded_)
        recorded_();

    if (reply.closeWithoutReply) {
        // Set first, since abort() can emit disconnected at once. Deletion is deferred because
        // readFrom still looks at the connection after this returns.
        connection->closed = true;
        connection->buffer.clear();
        connection->socket->abort();
        connection->deleteLater();
        return;
    }
    if (reply.hang) {
        // Nothing clears this again, so later requests on the connection are buffered but not
        // answered.
        connection->busy = true;
        return;
    }
    if (reply.delay > std::chrono::milliseconds::zero()) {
        connection->busy = true;
        // A child of the connection, so a reply still waiting is dropped when the client goes
        // away.
        auto *timer = new QTimer(connection);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, connection, [this, connection, timer, reply, headOnly] {
            timer->deleteLater();
            // Cleared before readFrom, which then takes up requests that arrived during the delay;
            // sending first keeps the replies in order.
            connection->busy = false;
            send(connection, reply, headOnly);
            readFrom(connection);
        });
        timer->start(reply.delay);
        return;
    }
    send(connection, reply, headOnly);
}

void HttpFixture::send(Connection *connection, const Reply &reply, bool headOnly)
{
    if (connection->closed)
        return;
    const bool hasBody = statusHasBody(reply.status);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    bool namesLength = false;
    bool namesConnection = false;
    for (const auto &[name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
        namesLength = namesLength || sameName(name, "Content-Length");
        namesConnection = namesConnection || sameName(name, "Connection");
    }
    // A scripted Content-Length is left alone, so a test can announce a length that differs from
    // the body.
    if (hasBody && !namesLength)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (!namesConnection)
        out += connection->closeAfterReply ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    // A HEAD reply still carries the length of the body it leaves out.
    if (hasBody && !headOnly)
        out += reply.body;
    connection->socket->write(out);
    if (connection->closeAfterReply) {
        // Stops any further request on this connection; disconnectFromHost() closes only after the
        // pending bytes are written.
        connection->closed = true;
        connection->socket->disconnectFromHost();
    }
}

void HttpFixture::fail(Connection *connection, int status, const QString &problem)
{
    problems_.append(problem);
    // After a broken request the start of the next one is unknown, so the rest is discarded and
    // the connection closes with the reply.
    connection->buffer.clear();
    connection->closeAfterReply = true;
    send(connection, Reply::text(status, problem.toUtf8()), false);
}

HttpFixture::Handler HttpFixture::routeFor(const QString &method, const QString &path) const
{
    const auto found = routes_.find({method.toUpper(), path});
    // An empty Handler tests as false, which is how answer() recognises an unscripted request.
    return found == routes_.end() ? Handler() : found->second;
}

} // namespace orlix::test
