#pragma once

#include "domain/diagnostics/http_diagnostic_sink.h"

#include <memory>

namespace orlix {

class AppEventBus;

// Turns each timed backend call into an HttpAppEvent on the event bus.
class AppHttpDiagnosticSink final : public HttpDiagnosticSink {
public:
    explicit AppHttpDiagnosticSink(std::shared_ptr<AppEventBus> bus);

    void record(qint64 durationMs, std::optional<QString> error, QString name, std::optional<int> status) override;

private:
    std::shared_ptr<AppEventBus> bus_;
};

} // namespace orlix
