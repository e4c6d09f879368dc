#pragma once

#include "data/endpoints/endpoint_manifest_data.h"
#include "data/endpoints/endpoint_settings.h"
#include "domain/repositories/endpoint_repository.h"
#include "shared/async/async_serial_queue.h"
#include "shared/async/single_flight.h"
#include "shared/config/flavor.h"

#include <QList>
#include <QUrl>

#include <memory>
#include <optional>

namespace orlix {

class Clock;
class DevConfig;
class EndpointLocalDataSource;
class EndpointRemoteDataSource;

namespace platform {
class Connectivity;
}

// What became of a recovery code: accepted, or refused with the reason.
struct EndpointImportResult {
    bool accepted = false;
    QString reason; // empty when accepted
};

// The signed endpoint catalogue: the newest verified manifest, its refresh
// from the mirrors and the import of recovery codes.
//
// The current manifest only ever moves to a strictly higher version, and
// every adoption or confirmation runs after the one before it has finished,
// so each compares against what the previous one left. Nothing here has a
// timer: the catalogue is refreshed at start-up (when due) and when the
// failover finds no working base.
class EndpointRepositoryImpl final : public EndpointRepository,
                                     public std::enable_shared_from_this<EndpointRepositoryImpl> {
public:
    // A confirmation younger than this spares the start-up refresh.
    static constexpr qint64 kConfirmationWindowMs = 21'600'000;

    EndpointRepositoryImpl(std::shared_ptr<EndpointRemoteDataSource> remote,
                           std::shared_ptr<EndpointLocalDataSource> local, std::shared_ptr<DevConfig> devConfig,
                           std::shared_ptr<platform::Connectivity> connectivity, EndpointSettings settings,
                           const Clock &clock, Flavor flavor = currentFlavor());

    // At least one trusted key has a value.
    bool hasTrustedKeys() const;
    bool canImport() const override;
    // The current manifest's API origins while it is unexpired; empty otherwise.
    QList<QUrl> api() const;
    QCoro::Task<> initialize() override;
    // Fetches every mirror at once and adopts the newest verified manifest;
    // concurrent calls share one run. Never fails.
    QCoro::Task<> refresh();
    QCoro::Task<bool> importCode(QString code) override;
    // importCode with the reason of a refusal, for diagnostics and tests.
    QCoro::Task<EndpointImportResult> importCodeWithReason(QString code);
    QUrl recoveryLink() const override;

    const std::optional<EndpointManifestData> &currentManifest() const { return current_; }
    bool isRefreshing() const { return refresh_.isRunning(); }

private:
    enum class Adoption { adopted, notNewer, notStored };
    struct Verified {
        EndpointManifestData manifest;
        QString text;
    };

    bool isUnexpired(const std::optional<EndpointManifestData> &manifest) const;
    QCoro::Task<bool> isOffline();
    QCoro::Task<> runRefresh();
    QCoro::Task<std::optional<Verified>> downloadVerified(QUrl uri);
    QCoro::Task<Adoption> accept(EndpointManifestData manifest, QString text);
    QCoro::Task<> markCheckedIfCurrent(EndpointManifestData manifest);

    std::shared_ptr<EndpointRemoteDataSource> remote_;
    std::shared_ptr<EndpointLocalDataSource> local_;
    std::shared_ptr<DevConfig> devConfig_;
    std::shared_ptr<platform::Connectivity> connectivity_;
    EndpointSettings settings_;
    const Clock &clock_;
    Flavor flavor_;

    std::optional<EndpointManifestData> current_;
    SingleFlight<void> refresh_;
    AsyncSerialQueue writes_;
};

} // namespace orlix
