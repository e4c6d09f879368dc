/*
 * Unwraps a content reply: page takes the value under "data", decodes it and maps it to the domain
 * model, throwing when there is none, and fetchContent passes that coroutine to remoteResultOf.
 */
#include "data/source/remote/catalog/catalog_remote_data_source.h"

#include "data/mapper/agreement_data_mapper.h"
#include "data/source/remote/catalog/catalog_api_service.h"
#include "data/source/remote/remote_call.h"

namespace orlix {

CatalogRemoteDataSource::CatalogRemoteDataSource(std::shared_ptr<CatalogApiService> api) : api_(std::move(api)) {}

QCoro::Task<RemoteResult<AgreementModel>> CatalogRemoteDataSource::fetchContent(QString slug)
{
    co_return co_await remoteResultOf(page(std::move(slug)));
}

QCoro::Task<AgreementModel> CatalogRemoteDataSource::page(QString slug)
{
    const Json reply = co_await api_->fetchContent(std::move(slug));
    const Json *data = nullptr;
    // A null, array or text reply leaves data null and meets the throw below. data points into
    // reply, so reply must live until fromJson has read it.
    if (reply.is_object()) {
        if (const auto found = reply.find("data"); found != reply.end())
            data = &*found;
    }
    if (!data)
        throw TypeError(QStringLiteral("the content reply has no \"data\" object"));
    co_return AgreementDataMapper::toModel(AgreementData::fromJson(*data));
}

} // namespace orlix
