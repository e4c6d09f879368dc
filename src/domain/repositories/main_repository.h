#pragma once

#include "domain/entity/faq_model.h"
#include "domain/entity/pagination_model.h"
#include "domain/entity/server_country_model.h"
#include "shared/json/json_fwd.h"
#include "shared/record/remote_result.h"

#include <QCoroTask>
#include <QString>

namespace orlix {

// The country list, the FAQ and the stored interface language. Query maps
// are JSON objects that go out as query parameters unchanged and in order
// (a null value as the bare key).
class MainRepository {
public:
    virtual ~MainRepository() = default;

    virtual QCoro::Task<RemoteResult<PaginationModel<ServerCountryModel>>> fetchVpnCountries(Json queryParameters) = 0;
    virtual QCoro::Task<RemoteResult<PaginationModel<FaqModel>>> fetchFAQList(QString languageCode,
                                                                              Json queryParameters) = 0;
    // The stored code, or the empty text.
    virtual QCoro::Task<QString> fetchLocalization() = 0;
    virtual QCoro::Task<> updateLocalization(QString languageCode) = 0;
};

} // namespace orlix
