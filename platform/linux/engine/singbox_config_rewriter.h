#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlix::platform {

// Turns a downloaded engine configuration, which is outside input, into the
// one the engine may run. The engine listens, writes and downloads only where
// we let it:
// - the control API is ours alone: 127.0.0.1, a random secret, our own
//   origin, no web UI to download or serve;
// - the log goes to standard error (the host's log file), the cache and the
//   geo databases into the working folder, local rule sets stay inside it;
// - nothing listens off the loopback interface (an open proxy on the LAN):
//   inbounds, services, the debug and V2Ray API listeners; no endpoint takes
//   a fixed port;
// - downloads (rule sets, geo databases) use https only;
// - a key spelled so that the engine would read it but we would not (another
//   case, a Unicode fold) is refused.
// Refusals name the key path but never quote the configuration: it carries
// credentials.
class SingboxConfigRewriter {
public:
    // Far above any real configuration; bounds the work on the UI thread.
    static constexpr qsizetype kMaxConfigBytes = 16 * 1024 * 1024;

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
    // Every key whose value the rewrite reads or forces.
    static const QStringList &checkedKeys();
};

} // namespace orlix::platform
