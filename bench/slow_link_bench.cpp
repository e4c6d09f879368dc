// From sign-in to the home screen showing the chosen server and the quota,
// over a slow link: a proxy between the application and the devbackend holds
// every piece of every request back for the given latency, so each request
// costs at least that long. The figure that matters is the time in round
// trips: the requests the home screen waits for one after another.
//
//   orlix-bench-slow-link [latency-ms=300] [limit-s=300]
//
// The whole application runs through the screen tests' fixture (the wiring
// signed in over the devbackend, a child process on a loopback port, the
// simulated engine, the home screen drawn offscreen).

#include "bench/support/figures.h"
#include "ui/screens/main_shell_over_backend.h"

#include "app/home/home_screen_state.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

// A TCP proxy on 127.0.0.1 that forwards what the client sends after
// `latency` and what the server answers at once; it counts the requests (their
// request lines) and the most that were open at once, and keeps when each
// request came and when its answer went back.
class LatencyProxy {
public:
    struct Request {
        QByteArray line; // method and target
        int connection = 0;
        qint64 sentMs = 0;
        qint64 answeredMs = -1;
    };

    LatencyProxy(quint16 backendPort, std::chrono::milliseconds latency) : backendPort_(backendPort), latency_(latency)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
        clock_.start();
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    int requests() const { return requests_; }
    int mostOpenAtOnce() const { return mostOpen_; }
    int connections() const { return connections_; }
    qint64 now() const { return clock_.elapsed(); }
    const std::vector<Request> &timeline() const { return timeline_; }

private:
    static int requestLines(const QByteArray &data) { return int(data.count(" HTTP/1.1\r\n")); }
    // The method and target of every request line in `data`, shortened to
    // the path (the server list's query says only which list it is).
    static QList<QByteArray> requestTargets(const QByteArray &data)
    {
        QList<QByteArray> targets;
        for (qsizetype end = data.indexOf(" HTTP/1.1\r\n"); end >= 0; end = data.indexOf(" HTTP/1.1\r\n", end + 1)) {
            const qsizetype start = data.lastIndexOf("\r\n", end);
            QByteArray line = data.mid(start < 0 ? 0 : start + 2, end - (start < 0 ? 0 : start + 2));
            const qsizetype query = line.indexOf('?');
            if (query >= 0) {
                const QByteArray decoded = QByteArray::fromPercentEncoding(line.mid(query));
                const char *kind = decoded.contains("\"private\":true")         ? " (private)"
                                   : decoded.contains("\"for_free_use\":true")  ? " (free)"
                                   : decoded.contains("\"for_free_use\":false") ? " (premium)"
                                                                                : " (query)";
                line = line.left(query) + kind;
            }
            targets << line;
        }
        return targets;
    }
    static int statusLines(const QByteArray &data)
    {
        int count = data.startsWith("HTTP/1.1 ") ? 1 : 0;
        return count + int(data.count("\r\nHTTP/1.1 "));
    }

    void accept()
    {
        while (QTcpSocket *client = server_.nextPendingConnection()) {
            const int connection = ++connections_;
            auto waiting = std::make_shared<std::deque<std::size_t>>();
            auto *upstream = new QTcpSocket(client);
            upstream->connectToHost(QHostAddress::LocalHost, backendPort_);
            QPointer<QTcpSocket> toServer(upstream);
            QPointer<QTcpSocket> toClient(client);
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, toServer, connection, waiting] {
                const QByteArray data = client->readAll();
                const int lines = requestLines(data);
                for (const QByteArray &target : requestTargets(data)) {
                    waiting->push_back(timeline_.size());
                    timeline_.push_back({target, connection, now()});
                }
                requests_ += lines;
                open_ += lines;
                mostOpen_ = std::max(mostOpen_, open_);
                QTimer::singleShot(latency_, Qt::PreciseTimer, client, [toServer, data] {
                    if (toServer)
                        toServer->write(data);
                });
            });
            QObject::connect(upstream, &QTcpSocket::readyRead, upstream, [this, upstream, toClient, waiting] {
                const QByteArray data = upstream->readAll();
                const int answered = statusLines(data);
                open_ = std::max(0, open_ - answered);
                for (int i = 0; i < answered && !waiting->empty(); ++i) {
                    timeline_[waiting->front()].answeredMs = now();
                    waiting->pop_front();
                }
                if (toClient)
                    toClient->write(data);
            });
            QObject::connect(upstream, &QTcpSocket::disconnected, upstream, [toClient] {
                if (toClient)
                    toClient->disconnectFromHost();
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, [client] { client->deleteLater(); });
        }
    }

    QTcpServer server_;
    quint16 backendPort_;
    std::chrono::milliseconds latency_;
    int requests_ = 0;
    int open_ = 0;
    int mostOpen_ = 0;
    int connections_ = 0;
    QElapsedTimer clock_;
    std::vector<Request> timeline_;
};

class SlowLinkBench : public MainShellOverBackend {
protected:
    void SetUp() override
    {
        latency = std::chrono::milliseconds(bench::argumentOr(0, 300));
        limit = std::chrono::seconds(bench::argumentOr(1, 300));
        stepLimit = limit;
        MainShellOverBackend::SetUp();
    }

    QString applicationAddress() override
    {
        proxy = std::make_unique<LatencyProxy>(QUrl(address).port(), latency);
        return proxy->address();
    }
    void beforeSignIn() override
    {
        requestsBeforeSignIn = proxy->requests();
        signInAt = proxy->now();
        signIn.start();
    }
    void beforeShell() override { signedInMs = signIn.elapsed(); }

    // With ORLIX_BENCH_TRACE set: every request since sign-in, when it came
    // and when its answer went back, in milliseconds from sign-in, and each
    // as a bar of round trips, so the ones that waited for another show.
    void printTimeline(qint64 until) const
    {
        if (qEnvironmentVariableIsEmpty("ORLIX_BENCH_TRACE"))
            return;
        const double step = double(latency.count());
        std::printf("signed in (the use case done) at %lld ms\n", static_cast<long long>(signedInMs));
        for (const LatencyProxy::Request &request : proxy->timeline()) {
            if (request.sentMs < signInAt)
                continue;
            const qint64 sent = request.sentMs - signInAt;
            const qint64 answered = request.answeredMs < 0 ? -1 : request.answeredMs - signInAt;
            if (sent > until)
                continue;
            const int from = int(double(sent) / step);
            const int to = answered < 0 ? from : int(double(answered) / step);
            std::printf("%8lld %8lld  c%-3d %s%s  %s\n", static_cast<long long>(sent), static_cast<long long>(answered),
                        request.connection, std::string(std::size_t(from), ' ').c_str(),
                        std::string(std::size_t(std::max(1, to - from)), '#').c_str(), request.line.constData());
        }
    }

    std::chrono::milliseconds latency{300};
    std::chrono::seconds limit{300};
    std::unique_ptr<LatencyProxy> proxy;
    QElapsedTimer signIn;
    qint64 signInAt = 0;
    qint64 signedInMs = 0;
    int requestsBeforeSignIn = 0;
};

TEST_F(SlowLinkBench, SignInToTheHomeScreenWithServerAndQuota)
{
    auto *home = qobject_cast<HomeScreenState *>(shellStore(QStringLiteral("homeScreenState")));
    ASSERT_NE(home, nullptr);
    showScreens({QStringLiteral("HomeScreen")});
    const bool shown =
        waitFor([home] { return !home->isLoading() && home->hasServer() && home->showsTraffic(); }, limit);
    const qint64 took = signIn.elapsed();
    printTimeline(took);
    std::printf("latency %lld ms a request: ", static_cast<long long>(latency.count()));
    if (!shown) {
        std::printf("the home screen showed no server and quota within %lld s (loading %d, server %d, quota %d)\n",
                    static_cast<long long>(limit.count()), home->isLoading(), home->hasServer(), home->showsTraffic());
        ADD_FAILURE();
        return;
    }
    std::printf("sign-in to the home screen with the server and the quota in %.2f s, %.1f round trips (goal at "
                "most 12); %d requests since sign-in (%d before it), at most %d open at once, %d connections\n",
                double(took) / 1000.0, double(took) / double(latency.count()), proxy->requests() - requestsBeforeSignIn,
                requestsBeforeSignIn, proxy->mostOpenAtOnce(), proxy->connections());
}

} // namespace
} // namespace orlix::test
