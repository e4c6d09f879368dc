#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <source_location>

namespace orlix {

// A stack trace. C++ exceptions carry no stack, so the trace is taken where
// the error is made: the raw return addresses only, which is cheap. They
// become text ("#0 src/shared/log/log.cpp:12:5 in f()", one frame a line,
// the place it was taken first) the first time text() is asked, that is when
// a log line or a report is written, and never for a failure nobody looks at.
class StackTrace {
public:
    StackTrace() = default;

    static StackTrace capture(std::source_location where = std::source_location::current());
    static StackTrace fromText(QString text);

    const QString &text() const;

    // Equal when they print the same.
    bool operator==(const StackTrace &other) const;

private:
    struct Frames;
    std::shared_ptr<const Frames> frames_;
};

// Shortens a trace to the frames of our own code, for diagnostics that leave
// the device: the first eight "src/<package>/<path>:<line>:<column>" locations
// of the packages app, domain, data and shared, at most 1,024 characters.
struct DiagnosticStackTrace {
    static std::optional<QString> format(const std::optional<StackTrace> &trace);
    static std::optional<QString> format(const QString &traceText);
};

} // namespace orlix
