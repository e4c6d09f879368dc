#pragma once

#include "data/client/envelopes/response_envelopes.h"
#include "data/model/country_data.h"
#include "data/model/faq_data.h"
#include "shared/json/json.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace orlix {

class RestApiClient;

// The countries and the FAQ, on MainAppServerApiClient; both are pages of
// "_items" with "_meta". The query maps go out unchanged, in their order.
class MainApiService {
public:
    explicit MainApiService(std::shared_ptr<RestApiClient> client);

    // GET "/nation"
    QCoro::Task<ItemArrayResponse<CountryData>> fetchVpnCountries(Json queryParameters);
    // GET "/faq" with "Accept-Language" = the given code (the client's
    // language interceptor has the last word on that header).
    QCoro::Task<ItemArrayResponse<FaqData>> fetchFAQList(QString languageCode, Json queryParameters);

private:
    std::shared_ptr<RestApiClient> client_;
};

} // namespace orlix
