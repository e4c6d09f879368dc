#pragma once

#include "domain/entity/app_config_model.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orlix {

// The remote application configuration and its cached copy. Both give none
// when there is nothing usable; fetch fails when the request does.
class AppConfigRepository {
public:
    virtual ~AppConfigRepository() = default;

    virtual QCoro::Task<std::optional<CachedAppConfig>> fetch(qint64 build, std::optional<QString> deviceId,
                                                              QString platform, QString version) = 0;
    virtual QCoro::Task<std::optional<CachedAppConfig>> readCached(qint64 build, std::optional<QString> deviceId,
                                                                   QString platform, QString version) = 0;
};

} // namespace orlix
