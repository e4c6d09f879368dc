#pragma once

#include <QString>

#include <optional>
#include <source_location>

namespace orlix {

// A stack trace as text. C++ exceptions carry no stack, so the trace is taken
// where the error is made: the source location of that spot first (the part
// that names our own code), then the raw call frames below it.
struct StackTrace {
    QString text;

    static StackTrace capture(std::source_location where = std::source_location::current());
    static StackTrace fromText(QString text) { return StackTrace{std::move(text)}; }

    bool operator==(const StackTrace &other) const = default;
};

// Shortens a trace to the frames of our own code, for diagnostics that leave
// the device: the first eight "src/<package>/<path>:<line>:<column>" locations
// of the packages app, domain, data and shared, at most 1,024 characters.
struct DiagnosticStackTrace {
    static std::optional<QString> format(const std::optional<StackTrace> &trace);
    static std::optional<QString> format(const QString &traceText);
};

} // namespace orlix
