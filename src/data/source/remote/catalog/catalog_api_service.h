#pragma once

#include "shared/json/json.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace orlix {

class RestApiClient;

// Content pages by slug, on CatalogAppServerApiClient.
class CatalogApiService {
public:
    explicit CatalogApiService(std::shared_ptr<RestApiClient> client);

    // GET "/blog/" + slug: the reply's JSON as it came (null for no body).
    // The slug is percent-encoded, so it can only ever name one page.
    QCoro::Task<Json> fetchContent(QString slug);

private:
    std::shared_ptr<RestApiClient> client_;
};

} // namespace orlix
