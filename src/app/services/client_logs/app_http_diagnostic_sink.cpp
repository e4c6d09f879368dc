/*
 * Packs a finished call's name, duration, optional status and optional error into one event and
 * emits it at once; a call without a status leaves the event's own status field untouched.
 */
#include "app/services/client_logs/app_http_diagnostic_sink.h"

#include "shared/events/app_event_bus.h"

namespace orlix {

AppHttpDiagnosticSink::AppHttpDiagnosticSink(std::shared_ptr<AppEventBus> bus) : bus_(std::move(bus)) {}

void AppHttpDiagnosticSink::record(qint64 durationMs, std::optional<QString> error, QString name,
                                   std::optional<int> status)
{
    HttpAppEvent event;
    event.name = std::move(name);
    event.durationMs = durationMs;
    if (status)
        event.status = *status;
    event.error = std::move(error);
    bus_->emit(AppEvent(std::move(event)));
}

} // namespace orlix
