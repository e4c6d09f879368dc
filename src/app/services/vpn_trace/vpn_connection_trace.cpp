#include "app/services/vpn_trace/vpn_connection_trace.h"

#include "app/services/vpn_trace/vpn_error_type.h"
#include "shared/events/app_event_bus.h"

namespace orlix {

VpnConnectionTrace::VpnConnectionTrace(qint64 attemptId, AppEventBus &bus, const Clock &clock)
    : attemptId_(attemptId), bus_(bus), clock_(clock)
{
}

const RemoteException &VpnConnectionTrace::setRemoteError(const RemoteException &error)
{
    remoteError_.emplace(error);
    return error;
}

void VpnConnectionTrace::setCaughtError(const std::exception_ptr &error, const std::optional<StackTrace> &stack)
{
    errorType_ = vpnErrorTypeName(error);
    stack_ = DiagnosticStackTrace::format(stack);
}

qint64 VpnConnectionTrace::beginStage(VpnConnectionStage stage)
{
    remoteError_.reset();
    errorType_.reset();
    stack_.reset();
    const qint64 startedAt = clock_.nowMs();
    VpnAppEvent event;
    event.type = VpnEventType::stageStarted;
    event.attemptId = attemptId_;
    event.stage = wireName(stage);
    event.failed = false;
    event.engineVersion = engineVersion_;
    bus_.emit(event);
    return startedAt;
}

void VpnConnectionTrace::finish(VpnConnectionStage stage, qint64 startedAt, bool success,
                                const std::optional<QString> &failureKind)
{
    VpnAppEvent event;
    event.type = VpnEventType::stageFinished;
    event.attemptId = attemptId_;
    event.stage = wireName(stage);
    event.durationMs = clock_.nowMs() - startedAt;
    event.result = success ? QStringLiteral("success") : QStringLiteral("failed");
    if (!success) {
        event.errorType = errorType_;
        if (failureKind)
            event.errorKind = failureKind;
        else if (remoteError_)
            event.errorKind = remoteExceptionKindName(remoteError_->kind());
        event.stack = stack_ ? stack_ : (remoteError_ ? remoteError_->diagnosticStack() : std::nullopt);
    }
    if (remoteError_ && remoteError_->httpErrorCode())
        event.httpStatus = *remoteError_->httpErrorCode();
    event.failed = !success;
    event.engineVersion = engineVersion_;
    bus_.emit(event);
}

void VpnConnectionTrace::finishWithError(VpnConnectionStage stage, qint64 startedAt, const std::exception_ptr &error)
{
    VpnAppEvent event;
    event.type = VpnEventType::stageFinished;
    event.attemptId = attemptId_;
    event.stage = wireName(stage);
    event.durationMs = clock_.nowMs() - startedAt;
    event.result = QStringLiteral("error");
    event.errorType = vpnErrorTypeName(error);
    event.stack = DiagnosticStackTrace::format(stackTraceOf(error));
    event.failed = true;
    event.engineVersion = engineVersion_;
    bus_.emit(event);
}

} // namespace orlix
