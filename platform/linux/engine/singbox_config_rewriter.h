#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlix::platform {

// Turns a downloaded engine configuration, which is outside input, into the
// one the engine may run:
// - the control API is ours alone: 127.0.0.1, a random secret, our own
//   origin, no web UI to download or serve;
// - log and cache files stay in the working folder;
// - no inbound listens off the loopback interface (an open proxy on the LAN).
// Refusals never quote the configuration: it carries credentials.
class SingboxConfigRewriter {
public:
    struct Settings {
        QString workingPath;
        quint16 controllerPort = 0;
        QByteArray secret;
    };
    struct Result {
        QByteArray config;         // the configuration to run, when accepted
        QStringList outboundOrder; // outbound tags in the configuration's order
        std::optional<QString> refusal;
    };

    static Result rewrite(const QByteArray &downloaded, const Settings &settings);
    static bool isLoopbackListen(const QString &address);
};

} // namespace orlix::platform
