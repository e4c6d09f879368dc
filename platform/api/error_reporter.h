#pragma once

#include <QString>

#include <optional>

namespace orlix::platform {

// One report to the error-reporting service.
struct ErrorReport {
    QString error;
    QString stack;
    bool fatal = false;
    // The context "app_log" {"reason": …} when given.
    std::optional<QString> reason;
};

// The error-reporting service. Neither call ever throws: a report that cannot
// be kept is dropped, since the caller is usually reporting a failure already.
class ErrorReporter {
public:
    static constexpr const char *kPluginId = "orlix.error_reporting";

    virtual ~ErrorReporter() = default;
    // An empty DSN switches reporting off; `environment` is the build flavour.
    virtual void init(const QString &dsn, const QString &environment) noexcept = 0;
    virtual void capture(const ErrorReport &report) noexcept = 0;
};

} // namespace orlix::platform
