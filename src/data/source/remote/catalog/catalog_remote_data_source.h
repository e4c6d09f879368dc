#pragma once

#include "domain/entity/agreement_model.h"
#include "shared/record/remote_result.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace orlix {

class CatalogApiService;

// Content pages. The page is the object under the reply's "data"; a reply
// without one, or with a field of the wrong type, fails as invalidResponse.
class CatalogRemoteDataSource {
public:
    explicit CatalogRemoteDataSource(std::shared_ptr<CatalogApiService> api);

    QCoro::Task<RemoteResult<AgreementModel>> fetchContent(QString slug);

private:
    QCoro::Task<AgreementModel> page(QString slug);

    std::shared_ptr<CatalogApiService> api_;
};

} // namespace orlix
