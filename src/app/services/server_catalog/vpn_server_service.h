#pragma once

#include "app/network_errors/network_request_handler.h"
#include "domain/entity/server_model.h"
#include "domain/entity/speedtest_model.h"
#include "domain/use_cases/vpn/vpn_use_cases.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QProperty>
#include <QSet>

#include <memory>
#include <optional>

namespace orlix {

// The use cases the catalogue calls.
struct VpnServerUseCases {
    std::shared_ptr<FetchVpnServersUseCase> fetchVpnServers;
    std::shared_ptr<FetchServerSpeedtestUseCase> fetchServerSpeedtest;
    std::shared_ptr<SetFavouritesServerUseCase> setFavouritesServer;

    static VpnServerUseCases over(const std::shared_ptr<VPNRepository> &repository);
};

// What a search by address found, list by list.
struct ServerSearchResult {
    QList<ServerModel> freeServers;
    QList<ServerModel> premiumServers;
    QList<ServerModel> privateServers;
};

// The server catalogue as the backend serves it: three lists loaded page by
// page, the favourites derived from them, and one speed test per server.
class VpnServerService {
public:
    using OnError = NetworkRequestHandler::OnError;

    static constexpr int kPageSize = 100;
    // The paging trusts the backend's totals; a backend whose totals never
    // run out would otherwise be asked for pages forever.
    static constexpr int kMaxPages = 1000;
    // Speed tests measure; nobody waits for them. A few at a time leave Qt's
    // connections to the backend (six per host) to the calls a screen waits
    // for, which a list's hundreds of tests would otherwise queue behind.
    static constexpr int kMaxSpeedtestsAtOnce = 4;

    VpnServerService(VpnServerUseCases useCases, std::shared_ptr<NetworkRequestHandler> requestHandler);

    const QProperty<QList<ServerModel>> &freeServers() const { return freeServers_; }
    const QProperty<QList<ServerModel>> &premiumServers() const { return premiumServers_; }
    const QProperty<QList<ServerModel>> &privateServers() const { return privateServers_; }
    const QProperty<QList<ServerModel>> &favouriteFreeServers() const { return favouriteFreeServers_; }
    const QProperty<QList<ServerModel>> &favouritePremiumServers() const { return favouritePremiumServers_; }
    const QProperty<QList<ServerModel>> &favouritePrivateServers() const { return favouritePrivateServers_; }
    // Keyed by the server id as decimal text.
    const QProperty<QMap<QString, SpeedtestModel>> &speedTests() const { return speedTests_; }

    // Whether the list was loaded; a failed load leaves it as it was.
    QCoro::Task<bool> fetchFreeServers();
    QCoro::Task<bool> fetchPremiumServers();
    QCoro::Task<bool> fetchPrivateServers();
    void fetchFreeFavouritesServers();
    void fetchPremiumFavouritesServers();
    void fetchPrivateFavouritesServers();

    // While held (calls nest), list loads queue their speed tests instead of
    // starting them: the main flow holds them until its lists are loaded.
    void holdSpeedtests();
    void releaseSpeedtests();
    int runningSpeedtests() const { return runningSpeedtests_; }
    int queuedSpeedtests() const { return int(speedtestQueue_.size()); }

    // Looks only; no list changes. None when any of the three loads failed.
    QCoro::Task<std::optional<ServerSearchResult>> searchServersByIp(QString ip);
    QCoro::Task<> fetchServerSpeedtest(qint64 serverId);
    QCoro::Task<bool> setFavouriteServer(bool favourite, OnError onError, ServerModel server);
    void updateFavourite(qint64 serverId, bool favourite);

    // The query of one page: the filter flags are left out when absent.
    static Json pageQuery(std::optional<bool> forFreeUse, std::optional<bool> isPrivate, const QString &ip, int page);

private:
    QCoro::Task<std::optional<QList<ServerModel>>> loadList(std::optional<bool> forFreeUse,
                                                            std::optional<bool> isPrivate, QString ip);
    QCoro::Task<bool> replaceList(QProperty<QList<ServerModel>> &list, std::optional<bool> forFreeUse,
                                  std::optional<bool> isPrivate);
    void queueSpeedtests(const QList<ServerModel> &servers);
    void pumpSpeedtests();
    QCoro::Task<> runQueuedSpeedtest(qint64 serverId);
    QCoro::Task<> guardedSpeedtest(qint64 serverId);
    void queueSpeedtest(const QString &key, const SpeedtestModel &result);
    void publishSpeedtests();
    static void rebuildFavourites(const QProperty<QList<ServerModel>> &list, QProperty<QList<ServerModel>> &favourites);

    VpnServerUseCases useCases_;
    std::shared_ptr<NetworkRequestHandler> requestHandler_;
    QProperty<QList<ServerModel>> freeServers_;
    QProperty<QList<ServerModel>> premiumServers_;
    QProperty<QList<ServerModel>> privateServers_;
    QProperty<QList<ServerModel>> favouriteFreeServers_;
    QProperty<QList<ServerModel>> favouritePremiumServers_;
    QProperty<QList<ServerModel>> favouritePrivateServers_;
    QProperty<QMap<QString, SpeedtestModel>> speedTests_;
    QSet<qint64> pendingSpeedtestIds_;
    QList<qint64> speedtestQueue_; // in list order
    QSet<qint64> queuedSpeedtestIds_;
    int runningSpeedtests_ = 0;
    int speedtestHolds_ = 0;
    bool pumping_ = false;
    QHash<QString, SpeedtestModel> arrivedSpeedtests_; // answers not yet published
    std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

} // namespace orlix
