#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlix::fake_engine {

// A configuration as the fake engine reads it, with the test knobs that a
// configuration may carry under "x_fake_engine" (a real engine refuses them).
struct FakeEngineConfig {
    QJsonObject document;
    QString controllerHost;
    quint16 controllerPort = 0;
    QString secret;

    int startDelayMs = 0;              // before the control API listens
    std::optional<QString> failStart;  // exit with this fatal error instead of running
    std::optional<QString> checkError; // "check" refuses with this
    bool ignoreSigterm = false;
    int trafficIntervalMs = 1000;
    int exitAfterMs = 0;        // crash after this long (0: never)
    QHash<QString, int> delays; // URL-test delays by tag

    // Reads and decodes the file; on failure `error` says why, in the
    // engine's words, without quoting the configuration.
    static std::optional<FakeEngineConfig> load(const QString &path, QString *error);
};

} // namespace orlix::fake_engine
