// The interceptor chain's cost on a small loopback GET, against a bare
// QNetworkAccessManager GET in the same run, and the memory after many
// requests, with and without failures.
//
//   orlix-bench-http-chain [rounds=20] [requests-per-round=200]
//
// Prints the median time per request of each client, their ratio, and the
// resident memory after 100 requests and after 10,000 more.

#include "data/client/rest/rest_api_client.h"
#include "data/middleware/access_token_interceptor.h"
#include "data/preference/app_preferences.h"
#include "platform/api/keychain.h"

#include <QCoroNetworkReply>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orlix;

namespace {

// No token is stored, so the keychain is never asked.
class NoKeychain final : public platform::Keychain {
public:
    QFuture<platform::KeychainResult> read(const QString &) override { return ready(); }
    QFuture<platform::KeychainResult> write(const QString &, const QByteArray &) override { return ready(); }
    QFuture<platform::KeychainResult> remove(const QString &) override { return ready(); }

private:
    static QFuture<platform::KeychainResult> ready()
    {
        return QtFuture::makeReadyFuture(platform::KeychainResult::missing());
    }
};

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QCoro::Task<double> bareRound(QNetworkAccessManager &network, const QUrl &url, int requests)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < requests; ++i) {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        co_await reply.get();
        reply->readAll();
    }
    co_return double(timer.nsecsElapsed()) / requests / 1000.0;
}

QCoro::Task<double> chainRound(RestApiClient &client, const QString &path, int requests)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < requests; ++i)
        co_await client.requestJson(RestMethod::get, path);
    co_return double(timer.nsecsElapsed()) / requests / 1000.0;
}

QCoro::Task<> mixedLoad(RestApiClient &client, int requests)
{
    RestRequest quiet;
    quiet.reportErrorsToTracker = false;
    for (int i = 0; i < requests; ++i) {
        try {
            co_await client.requestJson(RestMethod::get, i % 2 ? QStringLiteral("/ok") : QStringLiteral("/fail"), quiet);
        } catch (const RemoteException &) {
        }
    }
}

QCoro::Task<int> run(int rounds, int perRound)
{
    QHttpServer server;
    server.route(QStringLiteral("/api/ok"), [] { return QHttpServerResponse(QJsonObject{{"ok", true}}); });
    server.route(QStringLiteral("/api/fail"), [] {
        return QHttpServerResponse(QJsonObject{{"_error", QJsonObject{{"message", "error.x"}}}},
                                   QHttpServerResponder::StatusCode::InternalServerError);
    });
    const int port = server.listen(QHostAddress::LocalHost);
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        co_return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/api").arg(port);

    QTemporaryDir dir;
    auto preferences = std::make_shared<AppPreferences>(KeyValueStore::load(dir.filePath("prefs.json")),
                                                        std::make_shared<NoKeychain>());
    RestApiClientSettings settings;
    settings.baseUrl = base;
    settings.useAppConfiguration = false;
    settings.interceptors = {std::make_shared<AccessTokenInterceptor>(preferences)};
    RestApiClient client(settings);
    QNetworkAccessManager bare;

    std::vector<double> bareTimes, chainTimes;
    co_await bareRound(bare, QUrl(base + QStringLiteral("/ok")), 50); // warm both connection pools
    co_await chainRound(client, QStringLiteral("/ok"), 50);
    for (int r = 0; r < rounds; ++r) {
        bareTimes.push_back(co_await bareRound(bare, QUrl(base + QStringLiteral("/ok")), perRound));
        chainTimes.push_back(co_await chainRound(client, QStringLiteral("/ok"), perRound));
    }
    const double bareMedian = median(bareTimes), chainMedian = median(chainTimes);
    std::printf("bare QNetworkAccessManager GET: median %.1f us/request\n", bareMedian);
    std::printf("REST client chain GET:          median %.1f us/request\n", chainMedian);
    std::printf("ratio chain/bare:               %.3f (limit 1.25)\n", chainMedian / bareMedian);

    co_await mixedLoad(client, 100);
    const long after100 = residentKilobytes();
    co_await mixedLoad(client, 10000);
    const long after10100 = residentKilobytes();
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
