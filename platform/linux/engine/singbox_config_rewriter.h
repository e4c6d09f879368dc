#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlix::platform {

// Turns a downloaded engine configuration, which is outside input, into the
// one the engine may run. First it must be a VPN client's configuration and
// nothing more (config_allow_list.h: the sections, inbounds, outbounds and
// endpoints a client needs; config_place_keys.h: no key that names a file or
// a program). Then the engine listens, writes and downloads only where we let
// it:
// - the control API is ours alone: 127.0.0.1, a random secret, our own
//   origin, no web UI to download or serve;
// - the log goes to standard error (the host's log file), the cache (always
//   on, so that a retry keeps the rule sets it downloaded) and the geo
//   databases into the working folder;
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
        // An engine that opens its control API before its inbounds (1.10)
        // counts as started only by its start line, written at level info:
        // the log is then kept at least that verbose.
        bool needsStartLine = false;
    };
    struct Result {
        QByteArray config;         // the configuration to run, when accepted
        QStringList outboundOrder; // outbound tags in the configuration's order
        std::optional<QString> refusal;
    };

    // Comments are taken out first, as the engine does before it decodes.
    static Result rewrite(const QByteArray &downloaded, const Settings &settings);
    // The engine's comment filter: "//" and "#" to the end of the line and
    // "/* */" go, outside of double- and single-quoted text; line breaks stay
    // (so positions keep their row), and a backslash outside quotes is passed
    // on with the byte after it.
    static QByteArray withoutComments(const QByteArray &text);
    static bool isLoopbackListen(const QString &address);
    // Every key whose value the rewrite reads or forces.
    static const QStringList &checkedKeys();
};

} // namespace orlix::platform
