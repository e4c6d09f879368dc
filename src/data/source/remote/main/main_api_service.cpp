/*
 * Fetches the country list and the FAQ list. Both calls turn the caller's JSON into query
 * parameters and give the client a mapper from itemsOf, which decodes the reply's items with the
 * fromJson of the chosen type; they differ in path, item type and the FAQ's language header.
 */
#include "data/source/remote/main/main_api_service.h"

#include "data/client/envelopes/success_response_mappers.h"
#include "data/client/rest/rest_api_client.h"
#include "data/source/remote/query_parameters.h"

namespace orlix {

namespace {

template <typename R>
SuccessMapper<ItemArrayResponse<R>> itemsOf()
{
    // The lambda captures nothing, so the mapper stays usable after itemsOf has returned.
    return [](const ResponseBody &body) { return ItemJsonArrayResponseMapper::map<R>(body, &R::fromJson); };
}

} // namespace

MainApiService::MainApiService(std::shared_ptr<RestApiClient> client) : client_(std::move(client)) {}

QCoro::Task<ItemArrayResponse<CountryData>> MainApiService::fetchVpnCountries(Json queryParameters)
{
    RestRequest request;
    request.queryParameters = queryParametersOf(queryParameters);
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/nation"), itemsOf<CountryData>(),
                                        std::move(request));
}

QCoro::Task<ItemArrayResponse<FaqData>> MainApiService::fetchFAQList(QString languageCode, Json queryParameters)
{
    RestRequest request;
    request.queryParameters = queryParametersOf(queryParameters);
    // The language travels as a header, apart from the query, so the caller's parameters need not
    // carry it.
    request.headers.set(QStringLiteral("Accept-Language"), languageCode);
    co_return co_await client_->request(RestMethod::get, QStringLiteral("/faq"), itemsOf<FaqData>(),
                                        std::move(request));
}

} // namespace orlix
