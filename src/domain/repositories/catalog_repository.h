#pragma once

#include "domain/entity/agreement_model.h"
#include "shared/record/remote_result.h"

#include <QCoroTask>
#include <QString>

namespace orlix {

// Content pages by slug ("terms", "private-policy").
class CatalogRepository {
public:
    virtual ~CatalogRepository() = default;

    virtual QCoro::Task<RemoteResult<AgreementModel>> fetchContent(QString slug) = 0;
};

} // namespace orlix
