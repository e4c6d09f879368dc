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

// The engine the fake plays, from its own options "--version" and "--tags"
// (which no real engine has): by default a current release with the usual
// build tags.
struct FakeEngineBuild {
    QString version = QStringLiteral("1.12.4");
    QStringList tags{QStringLiteral("with_gvisor"),    QStringLiteral("with_quic"), QStringLiteral("with_dhcp"),
                     QStringLiteral("with_wireguard"), QStringLiteral("with_utls"), QStringLiteral("with_acme"),
                     QStringLiteral("with_clash_api")};

    int minor() const { return version.section(QLatin1Char('.'), 1, 1).toInt(); }
    bool atLeast(int wantedMinor) const { return minor() >= wantedMinor; }
    bool hasClashApi() const { return tags.contains(QLatin1String("with_clash_api")); }
};

// A configuration as the fake engine reads it, with the test knobs that a
// configuration may carry in "$schema" as "x-fake-engine:" and a JSON object
// (which a real engine ignores).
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
    int closeDelayMs = 0;     // how long closing takes after SIGTERM
    int closeLimitMs = 10000; // the engine's own: past it, it ends itself with a fatal line
    int trafficIntervalMs = 1000;
    int exitAfterMs = 0;               // crash after this long (0: never)
    bool apiBeforeInbounds = false;    // the order of sing-box 1.10 (and of any 1.10 the fake plays)
    bool tunPermitted = false;         // a TUN inbound may be created (by default: with CAP_NET_ADMIN in effect)
    std::optional<QString> tunFailure; // how creating the TUN device fails, in the system's words
    bool writesInfo = true;            // the log level lets "sing-box started" through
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
    // The fake refuses what the engine it plays refuses: the deprecated
    // features whose removal is the next release (an error naming the
    // feature, then a fatal line about its environment variable), those
    // already removed, and a control API that build does not have.
    static std::optional<FakeEngineConfig> load(const QString &path, const FakeEngineBuild &build, QString *error);
    // A refusal by the engine played: an error line naming the feature (may
    // be empty) and the fatal line it ends with (empty: no refusal).
    QString refusalError;
    QString refusalFatal;
};

} // namespace orlix::fake_engine
