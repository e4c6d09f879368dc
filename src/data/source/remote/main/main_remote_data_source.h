#pragma once

#include "domain/entity/faq_model.h"
#include "domain/entity/pagination_model.h"
#include "domain/entity/server_country_model.h"
#include "shared/json/json_fwd.h"
#include "shared/record/remote_result.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace orlix {

class AppPreferences;
class MainApiService;

// The country list, the FAQ pages and the stored interface language.
class MainRemoteDataSource {
public:
    MainRemoteDataSource(std::shared_ptr<MainApiService> api, std::shared_ptr<AppPreferences> preferences);

    QCoro::Task<RemoteResult<PaginationModel<ServerCountryModel>>> fetchVpnCountries(Json queryParameters);
    QCoro::Task<RemoteResult<PaginationModel<FaqModel>>> fetchFAQList(QString languageCode, Json queryParameters);
    // The stored code, or the empty text.
    QCoro::Task<QString> fetchLocalization();
    // Completes when the write is done; a failed write is logged, not passed
    // on (the preference store then keeps the code for this run).
    QCoro::Task<> updateLocalization(QString languageCode);

private:
    QCoro::Task<PaginationModel<ServerCountryModel>> countries(Json queryParameters);
    QCoro::Task<PaginationModel<FaqModel>> faq(QString languageCode, Json queryParameters);

    std::shared_ptr<MainApiService> api_;
    std::shared_ptr<AppPreferences> preferences_;
};

} // namespace orlix
