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

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

// A TCP proxy on 127.0.0.1 that forwards what the client sends after
// `latency` and what the server answers at once; it counts the requests (their
// request lines) and the most that were open at once.
class LatencyProxy {
public:
    LatencyProxy(quint16 backendPort, std::chrono::milliseconds latency) : backendPort_(backendPort), latency_(latency)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    int requests() const { return requests_; }
    int mostOpenAtOnce() const { return mostOpen_; }
    int connections() const { return connections_; }

private:
    static int requestLines(const QByteArray &data) { return int(data.count(" HTTP/1.1\r\n")); }
    static int statusLines(const QByteArray &data)
    {
        int count = data.startsWith("HTTP/1.1 ") ? 1 : 0;
        return count + int(data.count("\r\nHTTP/1.1 "));
    }

    void accept()
    {
        while (QTcpSocket *client = server_.nextPendingConnection()) {
            ++connections_;
            auto *upstream = new QTcpSocket(client);
            upstream->connectToHost(QHostAddress::LocalHost, backendPort_);
            QPointer<QTcpSocket> toServer(upstream);
            QPointer<QTcpSocket> toClient(client);
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, toServer] {
                const QByteArray data = client->readAll();
                const int lines = requestLines(data);
                requests_ += lines;
                open_ += lines;
                mostOpen_ = std::max(mostOpen_, open_);
                QTimer::singleShot(latency_, Qt::PreciseTimer, client, [toServer, data] {
                    if (toServer)
                        toServer->write(data);
                });
            });
            QObject::connect(upstream, &QTcpSocket::readyRead, upstream, [this, upstream, toClient] {
                const QByteArray data = upstream->readAll();
                open_ = std::max(0, open_ - statusLines(data));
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
        signIn.start();
    }

    std::chrono::milliseconds latency{300};
    std::chrono::seconds limit{300};
    std::unique_ptr<LatencyProxy> proxy;
    QElapsedTimer signIn;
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
