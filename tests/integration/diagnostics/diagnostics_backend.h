#pragma once

#include "data/client/rest/backend_clients.h"
#include "shared/json/json.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace orlix {
class AppPreferences;
namespace test {
class FakeKeychain;

// The devbackend with the configuration and log routes a test scripts, and
// the configuration client pointed at it (preferences in a fresh folder).
class DiagnosticsBackend {
public:
    DiagnosticsBackend();
    ~DiagnosticsBackend();

    // False, after a test failure that says why, when it did not start.
    bool start();

    // {"replies": [{"status": …, "body": …, "headers": {…}}, …], "standing": {…}}
    void scriptConfig(const Json &script);
    void scriptLogs(const Json &script);
    // The query texts of every GET "/app/config" so far.
    QStringList configQueries();
    // The bodies of every POST "/app/logs" so far, as they arrived.
    QList<QByteArray> batches();

    std::shared_ptr<AppConfigServerApiClient> client() const { return client_; }
    std::shared_ptr<AppPreferences> preferences() const { return preferences_; }
    std::shared_ptr<FakeKeychain> keychain() const { return keychain_; }
    const QString &address() const { return address_; }
    QString folder() const { return folder_.path(); }

    // A configuration client aimed at a port where nothing listens.
    std::shared_ptr<AppConfigServerApiClient> unreachableClient();

private:
    Json control(const QByteArray &method, const QString &path, const Json &body = Json());

    QTemporaryDir folder_;
    QProcess process_;
    QNetworkAccessManager network_;
    QString address_;
    std::shared_ptr<FakeKeychain> keychain_;
    std::shared_ptr<AppPreferences> preferences_;
    std::shared_ptr<AppConfigServerApiClient> client_;
};

} // namespace test
} // namespace orlix
