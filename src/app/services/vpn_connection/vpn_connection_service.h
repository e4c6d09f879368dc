#pragma once

#include "app/network_errors/network_request_handler.h"
#include "app/services/vpn_connection/vpn_status.h"
#include "app/services/vpn_engine/vpn_engine.h"
#include "app/services/vpn_engine/vpn_engine_callbacks.h"
#include "app/services/vpn_trace/vpn_permission_result.h"
#include "domain/entity/server_model.h"
#include "domain/entity/vpn_config_model.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "domain/use_cases/vpn/vpn_use_cases.h"
#include "shared/async/shared_future.h"
#include "shared/events/app_event.h"
#include "shared/log/stack_trace.h"
#include "shared/state/action_guard.h"

#include <QCoroTask>
#include <QList>
#include <QProperty>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class AppEventBus;
class NavigationService;
class TextLookup;
class VpnConnectionTrace;
enum class TextKey;
namespace platform {
class Connectivity;
}

// The use cases the connection works with.
struct VpnConnectionUseCases {
    std::shared_ptr<FetchHealthcheckUseCase> fetchHealthcheck;
    std::shared_ptr<SetVpnConfigUseCase> setVpnConfig;
    std::shared_ptr<SetVpnDisconnectUseCase> setVpnDisconnect;
    std::shared_ptr<SaveSpParamUseCase> saveSpParam;
    std::shared_ptr<FetchSpParamUseCase> fetchSpParam;
};

// What the connection runs on besides its use cases.
struct VpnConnectionEnvironment {
    VpnEngineEnvironment engine; // the engine channel and the timers
    std::shared_ptr<platform::Connectivity> connectivity;
    std::shared_ptr<NetworkRequestHandler> requestHandler;
    std::shared_ptr<NavigationService> navigation;
    std::shared_ptr<TextLookup> texts;
};

// Owns the VPN connection: runs connect attempts stage by stage, disconnects,
// follows the engine's state and faults, and holds the observable state the
// views read. It holds no busy flag: an attempt and a disconnect may overlap.
// A disconnect that starts during an attempt cancels it at the next stage
// boundary; an engine the attempt started is then stopped again.
class VpnConnectionService {
public:
    using OnError = NetworkRequestHandler::OnError;

    static constexpr std::chrono::milliseconds kFailureMessageDelay{300};
    static constexpr auto kLastConnectIpKey = "vpn_last_connect_ip";
    static constexpr auto kLastConnectCountryKey = "vpn_last_connect_country";

    VpnConnectionService(AppEventBus &bus, std::function<void(const ServerModel &)> saveLastConnected,
                         std::function<void(bool)> onVpnStateChanged, QBindable<ServerModel> selectedServer,
                         VpnConnectionUseCases useCases, VpnConnectionEnvironment environment);
    ~VpnConnectionService();
    VpnConnectionService(const VpnConnectionService &) = delete;
    VpnConnectionService &operator=(const VpnConnectionService &) = delete;

    // Initialises the engine adapter and adopts the tunnel's current state.
    QCoro::Task<> initialize();
    // One connect attempt: to any server when `automatic`, else to the
    // country, and to the server inside it when `serverId` is 1 or more.
    QCoro::Task<> actionConnectVpn(bool automatic, qint64 countryId, OnError onError, qint64 serverId);
    VPNStatus vpnStatus() const { return vpnStatus_.value(); }
    // True unless every link the system reports is "none"; also when the
    // question fails.
    QCoro::Task<bool> hasNetworkConnection();

    // Whether the backend accepted the end of its session.
    QCoro::Task<bool> disconnectRequest(bool preserveDisplayInfo = false);
    // Keeps the display and marks the disconnect as the first half of a switch.
    QCoro::Task<bool> disconnectForReconnect();
    QCoro::Task<> clearDisconnectedSessionInfo();
    QCoro::Task<> refreshState();
    QCoro::Task<> selectOutboundOption(QString tag);
    QCoro::Task<> refreshOutboundPing();

    const QProperty<VPNStatus> &vpnStatusObs() const { return vpnStatus_; }
    const QProperty<VpnTraffic> &trafficObs() const { return traffic_; }
    const QProperty<QString> &connectCountry() const { return connectCountry_; }
    const QProperty<QString> &connectIpServer() const { return connectIpServer_; }
    const QProperty<qint64> &connectCountryId() const { return connectCountryId_; }
    const QProperty<qint64> &connectVpnServerId() const { return connectVpnServerId_; }
    const QProperty<QList<VpnOutboundOption>> &outboundOptionsObs() const { return outboundOptions_; }

    bool isInitialized() const { return isInitialized_; }
    // Sets the display values that are empty from a stored server; a value
    // already shown stays. One action.
    void fillMissingDisplayInfo(const QString &countryCode, const QString &address)
    {
        ActionGuard action;
        if (connectCountry_.value().isEmpty() && !countryCode.isEmpty())
            connectCountry_ = countryCode;
        if (connectIpServer_.value().isEmpty() && !address.isEmpty())
            connectIpServer_ = address;
    }
    VpnEngine &engine() { return *engine_; }

private:
    struct Attempt;
    struct PermissionCleanup {
        quint64 id = 0;
        SharedFuture<void> done;
    };

    QCoro::Task<> runAttempt(Attempt &attempt, bool automatic, qint64 countryId, OnError onError, qint64 serverId);
    QCoro::Task<> attemptBody(Attempt &attempt, bool automatic, qint64 countryId, OnError onError, qint64 serverId);
    QCoro::Task<std::optional<bool>> healthcheck(VpnConnectionTrace &trace);
    QCoro::Task<RemoteResult<bool>> healthcheckCall(VpnConnectionTrace &trace);
    QCoro::Task<> connectVpn(Attempt &attempt, bool automatic, qint64 countryId, OnError onError, qint64 serverId);
    QCoro::Task<std::optional<VpnConfigModel>> networkStart(VpnConnectionTrace &trace, bool automatic, qint64 countryId,
                                                            OnError onError, qint64 serverId);
    QCoro::Task<RemoteResult<VpnConfigModel>> networkStartCall(VpnConnectionTrace &trace, bool automatic,
                                                               qint64 countryId, qint64 serverId);
    QCoro::Task<> connectSingbox(Attempt &attempt, VpnConfigModel model);
    QCoro::Task<VpnPermissionResult> requestVpnPermission(quint64 faultGeneration, VpnConnectionTrace &trace);
    QCoro::Task<> finishCancelled(Attempt &attempt);
    QCoro::Task<> closeBackendSession();
    void throwIfCancelled(const Attempt &attempt) const;

    void setStatus(VPNStatus status);
    void handlePermissionDenied();
    QCoro::Task<> permissionCleanupWork(SharedPromise<void> done);
    QCoro::Task<> handleConnectionFailure(std::exception_ptr error, std::optional<StackTrace> stack,
                                          quint64 faultGeneration);

    QCoro::Task<bool> disconnectPreservingDisplayInfo(bool reconnect);
    QCoro::Task<bool> disconnect(bool preserveDisplayInfo, bool reconnect);
    QCoro::Task<bool> performDisconnect(bool preserveDisplayInfo);

    void handleStatusChanged(const VpnTraffic &snapshot);
    void handleOutboundOptionsChanged(const QList<VpnOutboundOption> &options);
    void handleFault(const QString &alert);
    void handleLogChanged(const QString &line);

    void clearVpnDisplayInfo();
    QCoro::Task<> clearSessionInfo();
    QCoro::Task<> persistSessionInfo(QString countryCode, QString address);
    QCoro::Task<> restoreSessionInfo();
    void showSnackBar(TextKey key, const QString &argument = {});
    void recordError(const std::exception_ptr &error, const std::optional<StackTrace> &stack);
    void emitEvent(const VpnAppEvent &event);

    AppEventBus &bus_;
    std::function<void(const ServerModel &)> saveLastConnected_;
    std::function<void(bool)> onVpnStateChanged_;
    QBindable<ServerModel> selectedServer_;
    VpnConnectionUseCases useCases_;
    VpnConnectionEnvironment environment_;
    Scheduler &scheduler_;
    const Clock &clock_;

    std::optional<VpnConfigModel> currentConfig_;
    bool isInitializing_ = false;
    bool isInitialized_ = false;
    bool preserveDisplayInfo_ = false;
    std::optional<PermissionCleanup> permissionCleanup_;
    quint64 permissionCleanups_ = 0;
    quint64 faultGeneration_ = 0;
    qint64 connectAttemptId_ = 0;
    quint64 disconnectGeneration_ = 0;
    int disconnectsInFlight_ = 0;

    QProperty<VPNStatus> vpnStatus_{VPNStatus::disconnected};
    QProperty<VpnTraffic> traffic_;
    QProperty<QString> connectCountry_;
    QProperty<QString> connectIpServer_;
    QProperty<qint64> connectCountryId_{0};
    QProperty<qint64> connectVpnServerId_{0};
    QProperty<QList<VpnOutboundOption>> outboundOptions_;

    // Last, so that it goes first: its callbacks reach into this object.
    std::unique_ptr<VpnEngine> engine_;
};

} // namespace orlix
