/*
 * Turns backend replies about countries and the FAQ into domain page models, and reads and stores
 * the interface language. Each fetch passes through two coroutines: a private one awaits the API
 * service and maps the reply, and the public one hands that task to remoteResultOf, which turns an
 * exception from either step into an error result. The language methods skip the API service and
 * go straight to the preference store.
 */
#include "data/source/remote/main/main_remote_data_source.h"

#include "data/mapper/country_data_mapper.h"
#include "data/mapper/faq_data_mapper.h"
#include "data/mapper/pagination_mapper.h"
#include "data/preference/app_preferences.h"
#include "data/source/remote/main/main_api_service.h"
#include "data/source/remote/remote_call.h"
#include "shared/json/json.h"
#include "shared/log/log.h"

namespace orlix {

MainRemoteDataSource::MainRemoteDataSource(std::shared_ptr<MainApiService> api,
                                           std::shared_ptr<AppPreferences> preferences)
    : api_(std::move(api)), preferences_(std::move(preferences))
{
}

QCoro::Task<RemoteResult<PaginationModel<ServerCountryModel>>>
MainRemoteDataSource::fetchVpnCountries(Json queryParameters)
{
    // The mapping belongs inside countries(), not here: an exception thrown there is held by the
    // task and rethrown within remoteResultOf's try block.
    co_return co_await remoteResultOf(countries(std::move(queryParameters)));
}

QCoro::Task<RemoteResult<PaginationModel<FaqModel>>> MainRemoteDataSource::fetchFAQList(QString languageCode,
                                                                                        Json queryParameters)
{
    co_return co_await remoteResultOf(faq(std::move(languageCode), std::move(queryParameters)));
}

QCoro::Task<PaginationModel<ServerCountryModel>> MainRemoteDataSource::countries(Json queryParameters)
{
    const auto reply = co_await api_->fetchVpnCountries(std::move(queryParameters));
    co_return paginationOf(reply, [](const CountryData &country) { return CountryDataMapper::toModel(country); });
}

QCoro::Task<PaginationModel<FaqModel>> MainRemoteDataSource::faq(QString languageCode, Json queryParameters)
{
    const auto reply = co_await api_->fetchFAQList(std::move(languageCode), std::move(queryParameters));
    co_return paginationOf(reply, &FaqDataMapper::toModel);
}

QCoro::Task<QString> MainRemoteDataSource::fetchLocalization()
{
    co_return preferences_->localization();
}

QCoro::Task<> MainRemoteDataSource::updateLocalization(QString languageCode)
{
    // A save reported as false and one that throws a std::exception both end in a warning, so the
    // caller sees normal completion either way.
    try {
        // Not passed on: the store keeps the language for this run, and the
        // application tells the user that it is not saved.
        if (!co_await preferences_->saveLocalization(languageCode)) {
            Log::w(QStringLiteral("The interface language could not be stored; it holds until the app quits"),
                   QStringLiteral("MainRemoteDataSource"));
        }
    } catch (const std::exception &failure) {
        Log::w(QStringLiteral("The interface language could not be stored: %1").arg(QString::fromUtf8(failure.what())),
               QStringLiteral("MainRemoteDataSource"));
    }
}

} // namespace orlix
