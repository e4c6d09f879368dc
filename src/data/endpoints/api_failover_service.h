#pragma once

#include "data/client/rest/api_failover.h"
#include "data/endpoints/endpoint_settings.h"
#include "domain/repositories/endpoint_connection_repository.h"
#include "shared/async/single_flight.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>

namespace orlix {

class EndpointLocalDataSource;
class EndpointRemoteDataSource;
class EndpointRepositoryImpl;

namespace platform {
class Connectivity;
}

// Moves API traffic to another base that answers as this backend when the
// one in force cannot be reached, and remembers a good base for the next
// launch, but only one found while the tunnel was down: a base that works
// through the tunnel may not work without it.
//
// Candidates are the signed manifest's API origins (while it is unexpired)
// followed by the built-in bases. Concurrent failures share one search; a
// search races a ping of every candidate and keeps the first to pass. When
// none passes, the catalogue is refreshed from its mirrors and every
// candidate, the failed one included, is tried once more.
//
// Made once per process with std::make_shared (its interceptors hold it).
class ApiFailoverService final : public QObject,
                                 public ApiFailover,
                                 public EndpointConnectionRepository,
                                 public std::enable_shared_from_this<ApiFailoverService> {
    Q_OBJECT

public:
    ApiFailoverService(std::shared_ptr<EndpointRepositoryImpl> repository,
                       std::shared_ptr<EndpointLocalDataSource> local, std::shared_ptr<EndpointRemoteDataSource> remote,
                       std::shared_ptr<platform::Connectivity> connectivity,
                       ApiFailoverSettings settings = ApiFailoverSettings::fromBuild(), QObject *parent = nullptr);

    // Manifest origins (as "<origin>/api"), then the built-in bases; each once,
    // at its first place.
    QStringList candidates() const;
    // The base requests go to: the one selected in this run, else the stored
    // last base, when that is a candidate; otherwise the production base.
    QString current() const;

    bool enabled() const override;
    std::shared_ptr<Interceptor> makeInterceptor(std::shared_ptr<DevConfig> devConfig) override;
    QString productionBase() const override { return settings_.productionBase; }

    // The tunnel's state: on for every status but disconnected.
    void updateVpnState(bool isOn);

    // A working base to replace `failedBase`, or nothing.
    QCoro::Task<std::optional<QString>> recover(QString failedBase);
    QCoro::Task<bool> verifyAfterImport() override;
    // Whether the platform reports any network link. A failing check is
    // logged and counts as a network.
    QCoro::Task<bool> hasNetwork();

    QMetaObject::Connection listenChanges(QObject *context, std::function<void(const QString &)> listener) override;

    // "<scheme>://<host>[:<port>]/api" of a manifest origin; the scheme's
    // default port is not written.
    static QString originBase(const QUrl &origin);

Q_SIGNALS:
    // A base became current (delivered at once; listenChanges defers it).
    void changed(const QString &base);

private:
    QCoro::Task<std::optional<QString>> search(QString failedBase);
    QCoro::Task<std::optional<QString>> probeCandidates(std::optional<QString> excluded);
    QCoro::Task<> select(QString base, std::uint64_t vpnGeneration);

    std::shared_ptr<EndpointRepositoryImpl> repository_;
    std::shared_ptr<EndpointLocalDataSource> local_;
    std::shared_ptr<EndpointRemoteDataSource> remote_;
    std::shared_ptr<platform::Connectivity> connectivity_;
    ApiFailoverSettings settings_;

    std::optional<QString> selected_;
    SingleFlight<std::optional<QString>> recovery_;
    bool vpnStateKnown_ = false;
    bool vpnOn_ = true;
    std::uint64_t vpnGeneration_ = 0;
};

} // namespace orlix
