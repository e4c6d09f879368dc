#pragma once

#include "domain/repositories/catalog_repository.h"
#include "support/fakes/unscripted.h"

namespace orlix::test {

// Every call fails the test unless the test's fake overrides it.
class BaseCatalogRepository : public CatalogRepository {
public:
    QCoro::Task<RemoteResult<AgreementModel>> fetchContent(QString) override
    {
        return unscripted<RemoteResult<AgreementModel>>("CatalogRepository::fetchContent");
    }
};

} // namespace orlix::test
