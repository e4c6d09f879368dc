#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orlix {

class AppPreferences;

// The catalogue's and the failover's stored values: the envelope text of the
// current manifest, when it was last adopted or confirmed, and the last good
// API base.
class EndpointLocalDataSource {
public:
    explicit EndpointLocalDataSource(std::shared_ptr<AppPreferences> preferences);

    // "orlix.failover.manifest": the envelope text exactly as received.
    std::optional<QString> manifest() const;
    bool saveManifest(const QString &text);

    // "orlix.failover.manifestSavedAt": milliseconds since the epoch.
    std::optional<qint64> manifestCheckedAt() const;
    bool saveManifestCheckedAt(qint64 milliseconds);

    // "orlix.failover.lastApi"; empty when none.
    QString lastApiEndpoint() const;
    QCoro::Task<bool> saveLastApiEndpoint(QString base);

private:
    std::shared_ptr<AppPreferences> preferences_;
};

} // namespace orlix
