/*
 * Forwards the country, FAQ and interface language requests to one shared remote source and
 * returns that source's task as it is. None of the methods is a coroutine, so the call into the
 * source happens before they return, and nothing here holds state between calls. Arguments taken
 * by value are moved on.
 */
#include "data/repositories/locale_repository_impl.h"

#include "data/source/remote/main/main_remote_data_source.h"
#include "shared/json/json.h"

namespace orlix {

LocaleRepositoryImpl::LocaleRepositoryImpl(std::shared_ptr<MainRemoteDataSource> remote) : remote_(std::move(remote)) {}

QCoro::Task<RemoteResult<PaginationModel<ServerCountryModel>>>
LocaleRepositoryImpl::fetchVpnCountries(Json queryParameters)
{
    return remote_->fetchVpnCountries(std::move(queryParameters));
}

QCoro::Task<RemoteResult<PaginationModel<FaqModel>>> LocaleRepositoryImpl::fetchFAQList(QString languageCode,
                                                                                        Json queryParameters)
{
    return remote_->fetchFAQList(std::move(languageCode), std::move(queryParameters));
}

QCoro::Task<QString> LocaleRepositoryImpl::fetchLocalization()
{
    return remote_->fetchLocalization();
}

QCoro::Task<> LocaleRepositoryImpl::updateLocalization(QString languageCode)
{
    return remote_->updateLocalization(std::move(languageCode));
}

} // namespace orlix
