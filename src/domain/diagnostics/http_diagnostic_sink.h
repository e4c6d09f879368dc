#pragma once

#include <QString>

#include <optional>

namespace orlix {

// Where the timings of the VPN road's backend calls go.
class HttpDiagnosticSink {
public:
    virtual ~HttpDiagnosticSink() = default;
    virtual void record(qint64 durationMs, std::optional<QString> error, QString name, std::optional<int> status) = 0;
};

} // namespace orlix
