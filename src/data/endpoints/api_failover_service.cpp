#include "data/endpoints/api_failover_service.h"

#include "data/endpoints/api_failover_interceptor.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "data/endpoints/endpoint_remote_data_source.h"
#include "data/endpoints/endpoint_repository_impl.h"
#include "data/endpoints/network_presence.h"
#include "platform/api/connectivity.h"
#include "shared/async/shared_future.h"
#include "shared/log/log.h"

#include <QCoroFuture>

#include <algorithm>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("ApiFailoverService");

// One probe round: the first ping to pass settles it; when every ping has
// failed it settles with nothing.
struct ProbeRace {
    SharedPromise<std::optional<QString>> promise;
    qsizetype pending = 0;
    CancelToken cancelToken;
};

QCoro::Task<> racePing(std::shared_ptr<EndpointRemoteDataSource> remote, QString base, std::shared_ptr<ProbeRace> race)
{
    const bool passed = co_await remote->ping(base, race->cancelToken);
    --race->pending;
    // A settled promise ignores later answers, so the pings that the
    // winner's cancellation aborts cannot settle it again.
    if (passed)
        race->promise.setValue(std::optional<QString>(base));
    else if (race->pending == 0)
        race->promise.setValue(std::optional<QString>());
}

} // namespace

ApiFailoverService::ApiFailoverService(std::shared_ptr<EndpointRepositoryImpl> repository,
                                       std::shared_ptr<EndpointLocalDataSource> local,
                                       std::shared_ptr<EndpointRemoteDataSource> remote,
                                       std::shared_ptr<platform::Connectivity> connectivity,
                                       ApiFailoverSettings settings, QObject *parent)
    : QObject(parent), repository_(std::move(repository)), local_(std::move(local)), remote_(std::move(remote)),
      connectivity_(std::move(connectivity)), settings_(std::move(settings))
{
}

QString ApiFailoverService::originBase(const QUrl &origin)
{
    const QString scheme = origin.scheme().toLower();
    int port = origin.port();
    if ((scheme == u"https" && port == 443) || (scheme == u"http" && port == 80))
        port = -1;
    QUrl base;
    base.setScheme(scheme);
    base.setHost(origin.host());
    base.setPort(port);
    base.setPath(QStringLiteral("/api"));
    return base.toString(QUrl::FullyEncoded);
}

QStringList ApiFailoverService::candidates() const
{
    QStringList list;
    const auto add = [&list](const QString &base) {
        if (!base.isEmpty() && !list.contains(base))
            list << base;
    };
    if (repository_) {
        for (const QUrl &origin : repository_->api())
            add(originBase(origin));
    }
    for (const QString &base : settings_.builtInCandidates())
        add(base);
    return list;
}

QString ApiFailoverService::current() const
{
    const QString value = selected_ ? *selected_ : local_->lastApiEndpoint();
    // Asked for every request; no base chosen yet, or the production one, is
    // answered without working out the candidates (an empty text is never one).
    if (value.isEmpty() || value == settings_.productionBase)
        return settings_.productionBase;
    return candidates().contains(value) ? value : settings_.productionBase;
}

bool ApiFailoverService::enabled() const
{
    return candidates().size() > 1 || (repository_ && repository_->hasTrustedKeys());
}

std::shared_ptr<Interceptor> ApiFailoverService::makeInterceptor(std::shared_ptr<DevConfig> devConfig)
{
    return std::make_shared<ApiFailoverInterceptor>(shared_from_this(), std::move(devConfig));
}

void ApiFailoverService::updateVpnState(bool isOn)
{
    if (!vpnStateKnown_ || isOn != vpnOn_)
        ++vpnGeneration_;
    vpnStateKnown_ = true;
    vpnOn_ = isOn;
}

QMetaObject::Connection ApiFailoverService::listenChanges(QObject *context,
                                                          std::function<void(const QString &)> listener)
{
    return connect(this, &ApiFailoverService::changed, context, std::move(listener), Qt::QueuedConnection);
}

QCoro::Task<bool> ApiFailoverService::hasNetwork()
{
    co_return co_await hasNetworkLink(connectivity_, kLogName);
}

QCoro::Task<std::optional<QString>> ApiFailoverService::recover(QString failedBase)
{
    // Another request has already moved on: take its base, no new search.
    if (selected_ && *selected_ == current() && *selected_ != failedBase)
        co_return std::optional<QString>(selected_); // a copy: co_return moves from lvalues (QCoro 0.8)
    // The search is made in a statement of its own: g++ 12 destroys a
    // temporary with members (such as this lambda) twice when it is made
    // inside a co_await expression.
    auto flight = recovery_.run([this, failedBase] { return search(failedBase); });
    co_return co_await std::move(flight);
}

QCoro::Task<std::optional<QString>> ApiFailoverService::search(QString failedBase)
{
    const auto keepAlive = weak_from_this().lock();
    if (!co_await hasNetwork())
        co_return std::nullopt;
    const std::uint64_t generation = vpnGeneration_;

    std::optional<QString> base = co_await probeCandidates(failedBase);
    if (!base) {
        if (!co_await hasNetwork())
            co_return std::nullopt;
        if (repository_) {
            try {
                co_await repository_->refresh();
            } catch (...) {
                // The catalogue handles its own failures; nothing else to do.
            }
        }
        if (!co_await hasNetwork())
            co_return std::nullopt;
        base = co_await probeCandidates(std::nullopt);
    }
    if (base)
        co_await select(*base, generation);
    co_return base;
}

QCoro::Task<bool> ApiFailoverService::verifyAfterImport()
{
    const auto keepAlive = weak_from_this().lock();
    if (!co_await hasNetwork())
        co_return false;
    const std::uint64_t generation = vpnGeneration_;
    const std::optional<QString> base = co_await probeCandidates(std::nullopt);
    if (!base)
        co_return false;
    co_await select(*base, generation);
    co_return true;
}

QCoro::Task<std::optional<QString>> ApiFailoverService::probeCandidates(std::optional<QString> excluded)
{
    QStringList bases = candidates();
    if (excluded)
        bases.removeAll(*excluded);

    auto race = std::make_shared<ProbeRace>();
    if (bases.isEmpty()) {
        race->cancelToken.cancel();
        co_return std::nullopt;
    }
    race->pending = bases.size();
    const SharedFuture<std::optional<QString>> winner = race->promise.future();
    for (const QString &base : bases)
        racePing(remote_, base, race); // runs on its own; settles `race`
    std::optional<QString> result = co_await winner;
    race->cancelToken.cancel();
    co_return result;
}

QCoro::Task<> ApiFailoverService::select(QString base, std::uint64_t vpnGeneration)
{
    const QString previous = current();
    selected_ = base;
    if (base != previous)
        Q_EMIT changed(base);
    // Remember only a base found with the tunnel down the whole time.
    if (vpnStateKnown_ && !vpnOn_ && vpnGeneration_ == vpnGeneration) {
        try {
            co_await local_->saveLastApiEndpoint(base);
        } catch (...) {
            // Not remembering it costs one search at the next launch.
        }
    }
}

} // namespace orlix
