#pragma once

#include "data/model/app_config_data.h"
#include "shared/json/json.h"

#include <QCoroTask>

#include <memory>

namespace orlix {

class RestApiClient;

// GET "/app/config" on the configuration client. Every failure, a reply that
// does not decode included, arrives as RemoteException.
class AppConfigApiService {
public:
    // Far above any real configuration; a larger reply is refused.
    static constexpr qint64 kMaxReplyBytes = 256 * 1024;

    explicit AppConfigApiService(std::shared_ptr<RestApiClient> client);

    QCoro::Task<AppConfigData> fetchConfig(Json query);

private:
    std::shared_ptr<RestApiClient> client_;
};

class AppConfigRemoteDataSource {
public:
    explicit AppConfigRemoteDataSource(std::shared_ptr<AppConfigApiService> api) : api_(std::move(api)) {}

    QCoro::Task<AppConfigData> fetchConfig(Json query) { return api_->fetchConfig(std::move(query)); }

private:
    std::shared_ptr<AppConfigApiService> api_;
};

} // namespace orlix
