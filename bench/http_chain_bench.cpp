// The REST chain users run, against a bare QNetworkAccessManager GET of the
// same reply in the same run: the main client's production interceptor list
// (failover, developer base, bearer token read from the stored encrypted
// token, VPN call timing, token refresh), once for a successful reply and once
// for a failed one (a 500 with an error body, mapped, reported and thrown as a
// RemoteException), from a loopback server on a thread of its own. Within
// each round the bare and the chain requests
// alternate in blocks of ten, so a busy machine slows both alike; the figures
// are per request.
//
//   orlix-bench-http-chain [rounds=20] [requests-per-round=200]
//
// Prints, for success and for failure, the median time per request of each
// and the median of the rounds' ratios with their spread (min, quartiles,
// max), the CPU time of the GUI thread per request of each, then the resident
// memory after 100 mixed requests and after 10,000 more.
//
// For a profiler: with ORLIX_BENCH_ONLY=chain (or bare) it makes only
// successful requests of that kind, rounds × requests-per-round of them, and
// prints nothing.

#include "bench/support/figures.h"
#include "data/client/rest/backend_clients.h"
#include "data/dev/dev_config.h"
#include "data/endpoints/api_failover_service.h"
#include "data/endpoints/endpoint_api_service.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "data/endpoints/endpoint_remote_data_source.h"
#include "data/endpoints/endpoint_repository_impl.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/refresh_token_repository_impl.h"
#include "data/source/remote/refresh_token_remote_data_source.h"
#include "domain/diagnostics/http_diagnostic_sink.h"
#include "platform/api/connectivity.h"
#include "platform/api/keychain.h"
#include "shared/async/clock.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QHash>
#include <QHttpServer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orlix;

namespace {

// Holds the key of the encrypted token in memory, as an unlocked keyring does.
class MemoryKeychain final : public platform::Keychain {
public:
    QFuture<platform::KeychainResult> read(const QString &key) override
    {
        return QtFuture::makeReadyFuture(values_.contains(key) ? platform::KeychainResult::success(values_.value(key))
                                                               : platform::KeychainResult::missing());
    }
    QFuture<platform::KeychainResult> write(const QString &key, const QByteArray &value) override
    {
        values_.insert(key, value);
        return QtFuture::makeReadyFuture(platform::KeychainResult::success());
    }
    QFuture<platform::KeychainResult> remove(const QString &key) override
    {
        values_.remove(key);
        return QtFuture::makeReadyFuture(platform::KeychainResult::success());
    }

private:
    QHash<QString, QByteArray> values_;
};

class Online final : public platform::Connectivity {
public:
    QFuture<QList<platform::ConnectivityResult>> checkConnectivity() override
    {
        return QtFuture::makeReadyFuture(QList<platform::ConnectivityResult>{platform::ConnectivityResult::ethernet});
    }
};

class NoSink final : public HttpDiagnosticSink {
public:
    void record(qint64, std::optional<QString>, QString, std::optional<int>) override {}
};

// The CPU time this (the GUI) thread has used, in microseconds: the loopback
// server answers on a thread of its own, so this is the client's work, apart
// from Qt's network thread.
double threadCpuMicroseconds()
{
    return bench::threadCpuMs() * 1e3;
}

// A round's time per request: wall clock and this thread's CPU.
struct PerRequest {
    double wall = 0;
    double cpu = 0;
};

// A bare GET of the same address, its reply read whole (failures included)
// and let go of the way Qt asks for a finished reply (deleteLater; deleting it
// inside its own finished signal is not allowed), as the chain does.
QCoro::Task<> bareRequests(QNetworkAccessManager &network, const QUrl &url, int requests)
{
    for (int i = 0; i < requests; ++i) {
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        co_await reply;
        reply->readAll();
        reply->deleteLater();
    }
}

QCoro::Task<> chainRequests(RestApiClient &client, const QString &path, int requests)
{
    for (int i = 0; i < requests; ++i) {
        try {
            co_await client.requestJson(RestMethod::get, path);
        } catch (const RemoteException &) {
        }
    }
}

// Requests of both kinds alternate in blocks this long, so a drift in the load
// of a shared machine (other processes come and go within seconds) falls on
// both alike.
constexpr int kBlock = 10;

struct Round {
    PerRequest bare;
    PerRequest chain;
};

QCoro::Task<Round> round(QNetworkAccessManager &network, const QUrl &url, RestApiClient &client, const QString &path,
                         int requests)
{
    qint64 bareNs = 0, chainNs = 0;
    double bareCpu = 0, chainCpu = 0;
    int done = 0;
    while (done < requests) {
        const int block = std::min(kBlock, requests - done);
        QElapsedTimer timer;
        double cpu = threadCpuMicroseconds();
        timer.start();
        co_await bareRequests(network, url, block);
        bareNs += timer.nsecsElapsed();
        bareCpu += threadCpuMicroseconds() - cpu;
        cpu = threadCpuMicroseconds();
        timer.start();
        co_await chainRequests(client, path, block);
        chainNs += timer.nsecsElapsed();
        chainCpu += threadCpuMicroseconds() - cpu;
        done += block;
    }
    co_return Round{{double(bareNs) / requests / 1000.0, bareCpu / requests},
                    {double(chainNs) / requests / 1000.0, chainCpu / requests}};
}

QCoro::Task<> mixedLoad(RestApiClient &client, int requests)
{
    for (int i = 0; i < requests; ++i) {
        try {
            co_await client.requestJson(RestMethod::get, i % 2 ? QStringLiteral("/ok") : QStringLiteral("/fail"));
        } catch (const RemoteException &) {
        }
    }
}

struct Comparison {
    const char *name;
    double goal;
};

// Interleaved rounds of one path; prints the medians and the ratio's spread.
QCoro::Task<> compare(RestApiClient &client, QNetworkAccessManager &bare, const QString &base, const QString &path,
                      Comparison what, int rounds, int perRound)
{
    const QUrl url(base + path);
    co_await round(bare, url, client, path, 50); // warm both connection pools
    std::vector<double> bareTimes, chainTimes, ratios, bareCpu, chainCpu;
    for (int r = 0; r < rounds; ++r) {
        const Round measured = co_await round(bare, url, client, path, perRound);
        bareTimes.push_back(measured.bare.wall);
        chainTimes.push_back(measured.chain.wall);
        ratios.push_back(measured.chain.wall / measured.bare.wall);
        bareCpu.push_back(measured.bare.cpu);
        chainCpu.push_back(measured.chain.cpu);
    }
    std::printf("%s: bare GET median %.1f us, REST chain median %.1f us\n", what.name,
                bench::percentile(bareTimes, 0.5), bench::percentile(chainTimes, 0.5));
    std::printf("%s: ratio chain/bare median %.3f (rounds: min %.3f, quartiles %.3f-%.3f, max %.3f; %d rounds; goal <= "
                "%.2f)\n",
                what.name, bench::percentile(ratios, 0.5), bench::percentile(ratios, 0.0),
                bench::percentile(ratios, 0.25), bench::percentile(ratios, 0.75), bench::percentile(ratios, 1.0),
                rounds, what.goal);
    std::printf("%s: GUI-thread CPU per request median: bare %.1f us, chain %.1f us (+%.1f)\n", what.name,
                bench::percentile(bareCpu, 0.5), bench::percentile(chainCpu, 0.5),
                bench::percentile(chainCpu, 0.5) - bench::percentile(bareCpu, 0.5));
}

// The two routes the rounds ask for, served from a thread of their own.
class LoopbackServer {
public:
    LoopbackServer()
    {
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                server_ = std::make_unique<QHttpServer>();
                server_->route(QStringLiteral("/api/ok"), [] {
                    return QHttpServerResponse(QJsonObject{{"ok", true}});
                });
                server_->route(QStringLiteral("/api/fail"), [] {
                    return QHttpServerResponse(QJsonObject{{"_error", QJsonObject{{"message", "error.x"}}}},
                                               QHttpServerResponder::StatusCode::InternalServerError);
                });
                port_ = server_->listen(QHostAddress::LocalHost);
            },
            Qt::BlockingQueuedConnection);
    }
    ~LoopbackServer()
    {
        QMetaObject::invokeMethod(
            &context_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    int port() const { return port_; }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<QHttpServer> server_;
    int port_ = 0;
};

QCoro::Task<int> run(int rounds, int perRound)
{
    // The loopback server answers on a thread of its own, as a remote one would:
    // the GUI thread's time is then the client's alone (a bigger request, with
    // the token and the language, would otherwise cost this thread the
    // server's parsing of it).
    LoopbackServer server;
    const int port = server.port();
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        co_return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/api").arg(port);

    // The main client as the wiring makes it, its failover taking part.
    QTemporaryDir dir;
    auto preferences = std::make_shared<AppPreferences>(KeyValueStore::load(dir.filePath("prefs.json")),
                                                        std::make_shared<MemoryKeychain>());
    if (!co_await preferences->saveAccessToken(QStringLiteral("bench-token-0123456789"))) {
        std::fprintf(stderr, "cannot store the token\n");
        co_return 1;
    }
    auto devConfig = std::make_shared<DevConfig>(preferences, Flavor::production);
    auto connectivity = std::make_shared<Online>();
    const EndpointSettings endpoints;
    BackendClientDependencies endpointDeps;
    endpointDeps.preferences = preferences;
    endpointDeps.devConfig = devConfig;
    endpointDeps.flavor = Flavor::production;
    auto remote = std::make_shared<EndpointRemoteDataSource>(
        std::make_shared<EndpointApiService>(std::make_shared<EndpointServerApiClient>(endpointDeps)), endpoints,
        Clock::system());
    auto local = std::make_shared<EndpointLocalDataSource>(preferences);
    auto repository = std::make_shared<EndpointRepositoryImpl>(remote, local, devConfig, connectivity, endpoints,
                                                               Clock::system(), Flavor::production);
    // A second built-in base makes the failover take part (one candidate
    // alone has nowhere to move to).
    ApiFailoverSettings bases;
    bases.productionBase = base;
    bases.cloudBase = QStringLiteral("http://localhost:%1/api").arg(port);
    auto failover = std::make_shared<ApiFailoverService>(repository, local, remote, connectivity, bases);

    BackendClientDependencies deps;
    deps.preferences = preferences;
    deps.devConfig = devConfig;
    deps.failover = failover;
    deps.diagnosticSink = std::make_shared<NoSink>();
    deps.flavor = Flavor::production;
    deps.apiBase = base;
    BackendClientDependencies refreshDeps = deps;
    refreshDeps.diagnosticSink = nullptr;
    deps.refreshTokens = std::make_shared<RefreshTokenRepositoryImpl>(
        preferences,
        std::make_shared<RefreshTokenRemoteDataSource>(std::make_shared<RefreshTokenAppServerApiClient>(refreshDeps)));
    VPNAppServerApiClient client(deps);
    std::printf("interceptors in the chain: %zu\n", client.http().interceptors().size());
    QNetworkAccessManager bare;

    const QString okPath = QStringLiteral("/ok");
    const QString failPath = QStringLiteral("/fail");
    const Comparison success{"success", 1.10};
    const Comparison failure{"failure", 1.50};
    const QByteArray only = qgetenv("ORLIX_BENCH_ONLY");
    if (only == "chain" || only == "bare") {
        if (only == "chain")
            co_await chainRequests(client, okPath, rounds * perRound);
        else
            co_await bareRequests(bare, QUrl(base + okPath), rounds * perRound);
        co_return 0;
    }
    co_await compare(client, bare, base, okPath, success, rounds, perRound);
    co_await compare(client, bare, base, failPath, failure, rounds, perRound);

    co_await mixedLoad(client, 100);
    const long after100 = bench::residentKilobytes();
    co_await mixedLoad(client, 10000);
    const long after10100 = bench::residentKilobytes();
    std::printf("resident memory after 100 mixed requests: %ld kB; after 10,000 more: %ld kB (%+ld kB)\n", after100,
                after10100, after10100 - after100);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int perRound = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    int status = 1;
    [&]() -> QCoro::Task<> {
        status = co_await run(rounds, perRound);
        QCoreApplication::exit(status);
    }();
    app.exec();
    return status;
}
