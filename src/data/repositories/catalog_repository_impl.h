/*
 * Declares the catalog repository, whose only state is a shared remote data source; the forward
 * declaration below keeps that source's header out of includers.
 */
#pragma once

#include "domain/repositories/catalog_repository.h"

#include <memory>

namespace orlix {

class CatalogRemoteDataSource;

class CatalogRepositoryImpl final : public CatalogRepository {
public:
    explicit CatalogRepositoryImpl(std::shared_ptr<CatalogRemoteDataSource> remote);

    QCoro::Task<RemoteResult<AgreementModel>> fetchContent(QString slug) override;

private:
    std::shared_ptr<CatalogRemoteDataSource> remote_;
};

} // namespace orlix
