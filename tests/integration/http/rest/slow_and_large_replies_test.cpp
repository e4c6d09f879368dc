// Replies that a hostile or broken server stretches out: one that trickles a
// byte at a time must still end at its deadline, one far over the size cap
// must be refused without being read into memory, and an address with user
// information is never requested.
#include "backend_harness.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <malloc.h>
#include <thread>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::api;
using test::BackendHarness;
using test::kGet;
using test::runSync;

// ---- A reply that trickles ---------------------------------------------------

// Answers the first request with a status line and headers that announce far
// more than ever comes, then one byte whenever the test says.
class TrickleServer {
public:
    TrickleServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *next = server_.nextPendingConnection()) {
                if (socket_) {
                    next->abort();
                    continue;
                }
                socket_ = next;
                QObject::connect(socket_, &QTcpSocket::readyRead, [this] {
                    request_ += socket_->readAll();
                    if (!headSent_ && request_.contains("\r\n\r\n")) {
                        headSent_ = true;
                        socket_->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                       "Content-Length: 100000\r\n\r\n");
                        socket_->flush();
                    }
                });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(server_.serverPort()); }
    bool headSent() const { return headSent_; }
    void sendByte()
    {
        if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
            socket_->write(" ");
            socket_->flush();
        }
    }

private:
    QTcpServer server_;
    QPointer<QTcpSocket> socket_;
    QByteArray request_;
    bool headSent_ = false;
};

class SlowAndLargeReplies : public BackendHarness {
protected:
    BackendClientDependencies depsAt(const QString &base)
    {
        BackendClientDependencies d = deps();
        d.apiBase = base;
        return d;
    }

    // Lets real events in until `done` or `limit` of real time.
    static bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 5s)
    {
        QDeadlineTimer deadline(limit);
        while (!done() && !deadline.hasExpired()) {
            test::processEvents();
            if (!done())
                QThread::msleep(1);
        }
        return done();
    }

    // One byte of the reply a virtual second: sends it, waits until the
    // transport has it (it moves the receive timer on), then moves virtual
    // time on by a second. Answers the virtual time from the first byte to
    // the call's end; none when it was still running after a minute.
    template <typename T>
    std::optional<std::chrono::milliseconds> trickle(TrickleServer &trickling, QCoro::Task<T> &call)
    {
        EXPECT_TRUE(waitUntil([&] { return trickling.headSent(); })) << "the request never came";
        // The head of the reply moves the receive timer on once.
        EXPECT_TRUE(waitUntil([&] { return time.restartedCount() >= 1; })) << "the reply's head never came";
        const QDateTime firstByte = time.nowUtc();
        for (int second = 0; second < 60 && !call.isReady(); ++second) {
            const int seen = time.restartedCount();
            trickling.sendByte();
            if (!waitUntil([&] { return call.isReady() || time.restartedCount() > seen; })) {
                ADD_FAILURE() << "byte " << second << " never reached the transport";
                return std::nullopt;
            }
            time.advance(1s);
            test::processEvents();
        }
        if (!call.isReady())
            return std::nullopt;
        return std::chrono::milliseconds(firstByte.msecsTo(time.nowUtc()));
    }
};

TEST_F(SlowAndLargeReplies, ATricklingReplyEndsAtItsDeadline)
{
    // The configuration client waits 5 s for each chunk; one a second would
    // keep it waiting for ever without a deadline for the whole reply.
    TrickleServer trickling;
    auto client = std::make_shared<AppConfigServerApiClient>(depsAt(trickling.base()));
    auto call = client->requestJson(RestMethod::get, QStringLiteral("/faq"));
    const auto took = trickle(trickling, call);
    ASSERT_TRUE(took) << "still running after a minute of one byte a second";
    // The deadline runs from the second chunk: the receive time-out after it.
    EXPECT_GE(*took, 5s);
    EXPECT_LE(*took, 7s);
    const RemoteException thrown = failureOf(std::move(call));
    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::timeout);
}

TEST_F(SlowAndLargeReplies, ACallKindsOwnDeadlineHolds)
{
    struct Case {
        const char *name;
        std::chrono::milliseconds deadline;
    };
    for (const Case &c : {Case{"shorter than the receive time-out", 2s}, Case{"longer than it", 9s}}) {
        SCOPED_TRACE(c.name);
        TrickleServer trickling;
        auto client = std::make_shared<AppConfigServerApiClient>(depsAt(trickling.base()));
        RequestOptions options = client->http().newRequest(kGet, QStringLiteral("/faq"));
        options.replyDeadline = c.deadline;
        const int restartedBefore = time.restartedCount();
        auto call = client->fetch(options);
        ASSERT_TRUE(waitUntil([&] { return trickling.headSent(); }));
        ASSERT_TRUE(waitUntil([&] { return time.restartedCount() > restartedBefore; }));
        const QDateTime firstByte = time.nowUtc();
        for (int second = 0; second < 60 && !call.isReady(); ++second) {
            const int seen = time.restartedCount();
            trickling.sendByte();
            ASSERT_TRUE(waitUntil([&] { return call.isReady() || time.restartedCount() > seen; }));
            time.advance(1s);
            test::processEvents();
        }
        ASSERT_TRUE(call.isReady()) << "still running after a minute of one byte a second";
        const std::chrono::milliseconds took(firstByte.msecsTo(time.nowUtc()));
        EXPECT_GE(took, c.deadline);
        EXPECT_LE(took, c.deadline + 2s);
        try {
            runSync(std::move(call));
            ADD_FAILURE() << "the trickle succeeded";
        } catch (const HttpRequestError &e) {
            EXPECT_EQ(e.type(), HttpErrorType::receiveTimeout);
        }
    }
}

TEST_F(SlowAndLargeReplies, AReplyInOneChunkStartsNoDeadlineTimer)
{
    server.on(kGet, api("/system/status"), test::HttpFixture::Reply::json(200, R"({"ok":true})"));
    auto client = make<AppConfigServerApiClient>();
    EXPECT_EQ(runSync(client->requestJson(RestMethod::get, QStringLiteral("/system/status"))),
              Json::parse(R"({"ok":true})"));
    // The connect and the receive timer: what a request cost before.
    EXPECT_EQ(timers.made(), 2);
    EXPECT_EQ(time.pendingTimers(), 0);
}

// ---- A reply far over the cap ------------------------------------------------

// Serves one endless chunked reply from a thread of its own with blocking
// writes, so the server holds no more than a chunk however slowly the client
// reads: what it got out is an upper bound of what the client can hold.
class FloodServer {
public:
    explicit FloodServer(qint64 total) : total_(total)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FloodServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    FloodServer(const FloodServer &) = delete;
    FloodServer &operator=(const FloodServer &) = delete;

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port_); }
    qint64 sent() const { return sent_; }

private:
    bool sendAll(int socket, const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::send(socket, data, size, MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            data += written;
            size -= size_t(written);
            sent_ += written;
        }
        return true;
    }

    void serve()
    {
        const int socket = ::accept(listener_, nullptr, nullptr);
        if (socket < 0)
            return;
        // A client that stops reading without closing ends the flood too.
        timeval wait{10, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ::close(socket);
                return;
            }
            request.append(buffer, size_t(got));
        }
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n";
        const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
        bool open = sendAll(socket, head.data(), head.size());
        while (open && sent_ < total_)
            open = sendAll(socket, chunk.data(), chunk.size());
        if (open)
            sendAll(socket, "0\r\n\r\n", 5);
        ::close(socket);
    }

    qint64 total_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<qint64> sent_{0};
    std::thread thread_;
};

// A field of /proc/self/status in kB; -1 when it cannot be read.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Sets the peak resident size back to the present one (Linux 4.0 on).
bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

TEST_F(SlowAndLargeReplies, AHugeChunkedReplyIsRefusedWithoutBeingHeldInMemory)
{
    constexpr qint64 kMiB = 1024 * 1024;
    FloodServer flood(640 * kMiB);
    auto client = std::make_shared<MainAppServerApiClient>(depsAt(flood.base()));
    test::processEvents();
    malloc_trim(0);
    // Where the peak cannot be set back, the peak so far is the baseline: in
    // a process of its own (as the suite runs each test) it is small.
    const long before = resetPeakResident() ? statusKb("VmRSS") : statusKb("VmHWM");
    ASSERT_GT(before, 0);

    const RemoteException thrown =
        failureOf(client->requestJson(RestMethod::get, QStringLiteral("/flood")), std::chrono::seconds(60));
    const long peak = statusKb("VmHWM");

    EXPECT_EQ(thrown.kind(), RemoteExceptionKind::invalidResponse);
    // The cap is 4 MiB; what the server got out (socket buffers included)
    // bounds what reached this process.
    EXPECT_LT(flood.sent(), 64 * kMiB) << "the client read the reply far past its cap";
    EXPECT_LT(peak - before, 64 * 1024) << "peak resident size grew by " << (peak - before) << " kB";
}

// ---- Addresses with user information -----------------------------------------

TEST_F(SlowAndLargeReplies, AnAddressWithUserInformationIsNeverRequested)
{
    server.on(kGet, api("/system/status"), test::HttpFixture::Reply::json(200, "{}"));
    const QString hostAndPort = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString bases[] = {
        QStringLiteral("http://user:pw@%1/api").arg(hostAndPort),
        QStringLiteral("http://user@%1/api").arg(hostAndPort),
        QStringLiteral("http://:pw@%1/api").arg(hostAndPort),
        QStringLiteral("http://@%1/api").arg(hostAndPort),
    };
    auto client = make<AppConfigServerApiClient>();
    for (const QString &base : bases) {
        SCOPED_TRACE(base.toStdString());
        RequestOptions options = client->http().newRequest(kGet, QStringLiteral("/system/status"));
        options.baseUrl = base;
        try {
            runSync(client->fetch(options));
            ADD_FAILURE() << "requested";
        } catch (const HttpRequestError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("invalid request address"));
        }
    }
    test::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    // The same address without them is requested.
    RequestOptions plain = client->http().newRequest(kGet, QStringLiteral("/system/status"));
    plain.baseUrl = QStringLiteral("http://%1/api").arg(hostAndPort);
    EXPECT_EQ(runSync(client->fetch(plain)).statusCode, 200);
}

} // namespace
} // namespace orlix
