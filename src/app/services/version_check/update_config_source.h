#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orlix {

// The backend's word on updates, as the remote configuration gives it.
enum class UpdateStatus { none, optional, requiredUpdate };

struct UpdateSection {
    UpdateStatus status = UpdateStatus::none;
    std::optional<qint64> latestBuild;
    std::optional<QString> latestVersion;
    std::optional<QString> storeUrl;
};

// What the version check reads of the remote configuration.
class UpdateConfigSource {
public:
    virtual ~UpdateConfigSource() = default;

    // The configuration's first load, including its first fetch.
    virtual QCoro::Task<> initialize() = 0;
    // The update section of the configuration published now; none without one.
    virtual std::optional<UpdateSection> updateSection() const = 0;
};

} // namespace orlix
