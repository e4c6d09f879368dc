#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlix::platform {

// What `sing-box version` says of the installed engine: its version (the
// first line, "sing-box version 1.12.4") and its build tags (the "Tags:" line,
// comma separated). The engine is the user's own install, not one we ship,
// so the host reads this before it relies on any of it.
struct EngineVersion {
    // The oldest engine the host drives: its control API's origin list and
    // the start line it reads are 1.10's.
    static constexpr int kMinimumMajor = 1;
    static constexpr int kMinimumMinor = 10;
    // Without it the control API the host always adds is refused.
    static constexpr const char *kClashApiTag = "with_clash_api";

    int major = 0;
    int minor = 0;
    int patch = 0;
    QString text; // as the engine names itself, e.g. "1.13.0-beta.2"
    QStringList tags;

    // The command's standard output; none when it names no version.
    static std::optional<EngineVersion> parse(const QByteArray &output);

    bool atLeast(int wantedMajor, int wantedMinor) const
    {
        return major != wantedMajor ? major > wantedMajor : minor >= wantedMinor;
    }
    bool isSupported() const { return atLeast(kMinimumMajor, kMinimumMinor); }
    bool hasClashApi() const { return tags.contains(QLatin1String(kClashApiTag)); }
    // Since 1.11 the control API opens last, after the inbounds and the TUN
    // device: an API that answers means the engine has started.
    bool apiOpensLast() const { return atLeast(1, 11); }
};

} // namespace orlix::platform
