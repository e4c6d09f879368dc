#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlix::fake_engine {

// Looks an option up as sing-box's decoder does: the exact key first, then
// any key equal to it under case folding (Unicode simple folding included).
QJsonValue option(const QJsonObject &object, const QString &key);

// A configuration as the fake engine reads it, with the test knobs that a
// configuration may carry under "x_fake_engine" (a real engine refuses them).
struct FakeEngineConfig {
    QJsonObject document;
    QString controllerHost;
    quint16 controllerPort = 0;
    QString secret;
    QStringList tunInbounds; // tags of the TUN inbounds
    // The values the engine would use, as it decoded them: what a test
    // compares, rather than the text the host wrote.
    QJsonObject effective;

    int startDelayMs = 0;              // before the inbounds start
    std::optional<QString> failStart;  // exit with this fatal error instead of running
    std::optional<QString> checkError; // "check" refuses with this
    bool ignoreSigterm = false;
    int closeDelayMs = 0; // how long closing takes after SIGTERM
    int trafficIntervalMs = 1000;
    int exitAfterMs = 0;            // crash after this long (0: never)
    bool apiBeforeInbounds = false; // the order of sing-box 1.10
    bool tunPermitted = false;      // a TUN inbound may be created (by default: when run as root)
    // URL tests: delays by tag (a negative delay: the member is unreachable)
    // and the engine's own limit per member of a URLTest group.
    QHash<QString, int> delays;
    int memberLimitMs = 15000;
    bool openApi = false;     // the API answers without the secret too
    bool hangVersion = false; // /version never answers
    bool logRequests = false; // each API request is logged, with whether it carried the secret
    int logFloodBytes = 0;    // written to the log every 10 ms while running

    // Reads and decodes the file; on failure `error` says why, in the
    // engine's words, without quoting the configuration.
    static std::optional<FakeEngineConfig> load(const QString &path, QString *error);
};

} // namespace orlix::fake_engine
