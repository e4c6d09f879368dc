/*
 * Hands a content request, identified by its slug, to the remote data source and returns that
 * source's task unchanged, adding no caching or error handling.
 */
#include "data/repositories/catalog_repository_impl.h"

#include "data/source/remote/catalog/catalog_remote_data_source.h"

namespace orlix {

CatalogRepositoryImpl::CatalogRepositoryImpl(std::shared_ptr<CatalogRemoteDataSource> remote)
    : remote_(std::move(remote))
{
}

QCoro::Task<RemoteResult<AgreementModel>> CatalogRepositoryImpl::fetchContent(QString slug)
{
    return remote_->fetchContent(std::move(slug));
}

} // namespace orlix
