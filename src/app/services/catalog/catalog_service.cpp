#include "app/services/catalog/catalog_service.h"

#include "app/di/app_use_cases.h"
#include "app/network_errors/network_request_handler.h"
#include "shared/async/spawn.h"
#include "shared/async/when_all.h"
#include "shared/json/json.h"
#include "shared/state/action_guard.h"

#include <functional>

namespace orlix {

namespace {

constexpr auto kTermsSlug = "terms";
constexpr auto kPrivacySlug = "private-policy";
// Every country in one page.
constexpr auto kCountriesPageSize = "20000";

// isLoadingFAQList goes back to false however the request ends.
struct LoadingFlag {
    QProperty<bool> &flag;
    explicit LoadingFlag(QProperty<bool> &target) : flag(target) { flag = true; }
    ~LoadingFlag() { flag = false; }
};

// Built outside the coroutine: g++ 12 cannot brace-initialise a JSON object
// from string literals inside one.
Json faqQuery(int page)
{
    return Json{{"page", page}, {"max_results", CatalogService::kFaqPageSize}};
}

QCoro::Task<> initKeeping(std::shared_ptr<CatalogService> service)
{
    auto loading = service->init();
    co_await std::move(loading);
}

} // namespace

CatalogService::CatalogService(std::shared_ptr<app::AppUseCases> useCases,
                               std::shared_ptr<NetworkRequestHandler> requestHandler)
    : useCases_(std::move(useCases)), requestHandler_(std::move(requestHandler))
{
}

std::shared_ptr<CatalogService> CatalogService::createStarted(std::shared_ptr<app::AppUseCases> useCases,
                                                              std::shared_ptr<NetworkRequestHandler> requestHandler)
{
    auto service = std::make_shared<CatalogService>(std::move(useCases), std::move(requestHandler));
    // The running load keeps the service alive.
    spawn(initKeeping(service), QStringLiteral("catalogue loading"));
    return service;
}

QCoro::Task<> CatalogService::init()
{
    return loading_.run([this] { return loadAll(); });
}

QCoro::Task<> CatalogService::initUnlessLoaded()
{
    if (loaded_ && !loading_.isRunning())
        co_return;
    auto loading = init();
    co_await std::move(loading);
}

QCoro::Task<> CatalogService::loadAll()
{
    // Each step is made before it is awaited: g++ 12 destroys class-type
    // temporaries of a co_await operand twice.
    auto documents = whenAll(fetchPolicy(), fetchAgreement());
    co_await std::move(documents);
    // The next page in the language the list already holds: after a reset to
    // the interface language an English page would be mixed in.
    auto nextPage = fetchFAQList(faqLanguage_, false);
    co_await std::move(nextPage);
    const int failuresBefore = countryFailures_;
    auto countries = whenAll(fetchVpnCountries(vpnCountriesQuery()), fetchAllCountries());
    co_await std::move(countries);
    loaded_ = countryFailures_ == failuresBefore;
}

QCoro::Task<> CatalogService::fetchPolicy()
{
    auto useCase = useCases_->fetchContentUseCase;
    std::function<QCoro::Task<RemoteResult<QString>>()> request = [useCase] {
        return useCase->execute(QString::fromLatin1(kPrivacySlug));
    };
    auto handling = requestHandler_->handle<QString>(std::move(request));
    const auto text = co_await std::move(handling);
    if (text)
        policyContent_ = *text;
}

QCoro::Task<> CatalogService::fetchAgreement()
{
    auto useCase = useCases_->fetchContentUseCase;
    std::function<QCoro::Task<RemoteResult<QString>>()> request = [useCase] {
        return useCase->execute(QString::fromLatin1(kTermsSlug));
    };
    auto handling = requestHandler_->handle<QString>(std::move(request));
    const auto text = co_await std::move(handling);
    if (text)
        agreementContent_ = *text;
}

Json CatalogService::vpnCountriesQuery()
{
    return Json{{"where", Json{{"with_vpn", true}}.dump()}, {"sort", "name"}, {"max_results", kCountriesPageSize}};
}

Json CatalogService::allCountriesQuery()
{
    return Json{{"sort", "name"}, {"max_results", kCountriesPageSize}};
}

QCoro::Task<bool> CatalogService::fetchCountries(Json query, QProperty<QList<ServerCountryModel>> &target)
{
    auto fetching = useCases_->fetchVpnCountriesUseCase->execute(std::move(query));
    auto reply = co_await std::move(fetching);
    if (!reply) {
        ++countryFailures_;
        co_return false;
    }
    target = std::move(reply->items);
    co_return true;
}

QCoro::Task<> CatalogService::fetchVpnCountries(Json query)
{
    auto fetching = fetchCountries(std::move(query), vpnCountries_);
    co_await std::move(fetching);
}

QCoro::Task<> CatalogService::fetchAllCountries()
{
    auto fetching = fetchCountries(allCountriesQuery(), allCountries_);
    co_await std::move(fetching);
}

QCoro::Task<> CatalogService::fetchFAQList(QString language, bool reset)
{
    if (reset) {
        faqGeneration_.next();
        faqLanguage_ = language.toLower();
    }
    const Generation::Value generation = faqGeneration_.current();
    // Returned, not awaited here: g++ 12 destroys a capturing lambda handed to
    // a coroutine inside a co_await twice.
    return faqQueue_.run(
        [this, language = std::move(language), reset, generation] { return loadFaqPage(language, reset, generation); });
}

QCoro::Task<> CatalogService::refreshFAQList(QString language)
{
    auto loading = fetchFAQList(std::move(language), true);
    co_await std::move(loading);
}

QCoro::Task<> CatalogService::loadFaqPage(QString language, bool reset, Generation::Value generation)
{
    // A reset asked for since: this load's page would land in the wrong list.
    if (!faqGeneration_.isCurrent(generation))
        co_return;
    if (reset) {
        page_ = 1;
        isMoreLoadingFAQList_ = true;
    }
    LoadingFlag loading(isLoadingFAQList_);
    const int requested = page_;
    auto fetching = useCases_->fetchFaqListUseCase->execute(language.toLower(), faqQuery(requested));
    auto reply = co_await std::move(fetching);
    if (!reply || !faqGeneration_.isCurrent(generation))
        co_return;
    ActionGuard action;
    QList<FaqModel> entries = page_ == 1 ? QList<FaqModel>{} : faqList_.value();
    entries.append(reply->items);
    faqList_ = std::move(entries);
    ++page_;
    if (reply->total < kFaqPageSize)
        isMoreLoadingFAQList_ = false;
}

} // namespace orlix
