/*
 * Runs a development backend as a child process for one test and hands out configuration clients
 * that talk to it over HTTP. start() has to succeed first, because it sets the address that
 * control() builds its requests on and the preferences that both kinds of client share. The
 * scripting and reading methods all pass through control(), which sends one JSON request to the
 * backend's control routes over the same network manager as the clients.
 */
#include "integration/diagnostics/diagnostics_backend.h"

#include "data/preference/app_preferences.h"
#include "support/fake_keychain.h"
#include "support/http/devbackend_process.h"
#include "support/http/http_fetch.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace orlix::test {

DiagnosticsBackend::DiagnosticsBackend() : keychain_(std::make_shared<FakeKeychain>()) {}

DiagnosticsBackend::~DiagnosticsBackend()
{
    // Waiting after the kill lets the child be reaped before the QProcess member is destroyed;
    // QProcess complains when it is destroyed with a running child.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool DiagnosticsBackend::start()
{
    address_ = startDevBackend(process_, QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend"),
                               {QStringLiteral("--user"), QStringLiteral("user@orlix.test"),
                                QStringLiteral("--password"), QStringLiteral("secret-1")});
    if (address_.isEmpty())
        return false;
    // With manual redirects a 3xx reply comes back as it was sent instead of being followed. The
    // setting covers every request on network_, control() included.
    network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    preferences_ = std::make_shared<AppPreferences>(KeyValueStore::load(folder_.filePath(QStringLiteral("prefs.json"))),
                                                    keychain_);
    BackendClientDependencies deps;
    deps.preferences = preferences_;
    deps.flavor = Flavor::production;
    deps.apiBase = address_ + QStringLiteral("/api");
    // The client gets the address of a member, so a pointer taken from client() must not be used
    // after this object is gone.
    deps.network = &network_;
    client_ = std::make_shared<AppConfigServerApiClient>(deps);
    return true;
}

std::shared_ptr<AppConfigServerApiClient> DiagnosticsBackend::unreachableClient()
{
    // A port that was just free: nothing answers there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Port 0 let the system choose, so the number has to be read before close(): a server that no
    // longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    BackendClientDependencies deps;
    deps.preferences = preferences_;
    deps.flavor = Flavor::production;
    deps.apiBase = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
    deps.network = &network_;
    return std::make_shared<AppConfigServerApiClient>(deps);
}

Json DiagnosticsBackend::control(const QByteArray &method, const QString &path, const Json &body)
{
    QNetworkRequest request(QUrl(address_ + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray payload = body.is_null() ? QByteArray() : jsonText(body).toUtf8();
    const Fetched reply = runSync(fetch(network_, request, method, payload));
    // An ASSERT cannot be used in a function that returns a value. After a failure callers get an
    // empty object, so their value() lookups fall back to an empty array.
    EXPECT_EQ(reply.status, 200) << path.toStdString() << " " << reply.body.toStdString();
    return reply.status == 200 ? Json::parse(reply.body.toStdString()) : Json::object();
}

void DiagnosticsBackend::scriptConfig(const Json &script)
{
    control("POST", QStringLiteral("/__control/app_config"), script);
}

void DiagnosticsBackend::scriptLogs(const Json &script)
{
    control("POST", QStringLiteral("/__control/app_logs"), script);
}

QStringList DiagnosticsBackend::configQueries()
{
    QStringList queries;
    for (const Json &query : control("GET", QStringLiteral("/__control/app_config")).value("queries", Json::array()))
        queries << jsonString(query);
    return queries;
}

QList<QByteArray> DiagnosticsBackend::batches()
{
    QList<QByteArray> found;
    for (const Json &batch : control("GET", QStringLiteral("/__control/app_logs")).value("batches", Json::array()))
        found << QByteArray::fromStdString(batch.get<std::string>());
    return found;
}

} // namespace orlix::test
