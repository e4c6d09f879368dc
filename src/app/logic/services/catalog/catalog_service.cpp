#include "app/logic/services/catalog/catalog_service.h"

#include "app/di/app_use_cases.h"
#include "app/logic/network_errors/network_request_handler.h"
#include "shared/async/spawn.h"
#include "shared/async/when_all.h"
#include "shared/state/action_guard.h"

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

// A named function, as the lambda form trips g++ 12 (see catalog_store.cpp).
QCoro::Task<> initKeeping(std::shared_ptr<CatalogService> service)
{
    co_await service->init();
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
    co_await whenAll(fetchPolicy(), fetchAgreement());
    // The next page in the language the list already holds: after a reset to
    // the interface language an English page would be mixed in.
    co_await fetchFAQList(faqLanguage_, false);
    co_await whenAll(fetchVpnCountries(vpnCountriesQuery()), fetchAllCountries());
}

QCoro::Task<> CatalogService::fetchPolicy()
{
    auto useCase = useCases_->fetchContentUseCase;
    const auto text = co_await requestHandler_->handle<QString>(
        [useCase] { return useCase->execute(QString::fromLatin1(kPrivacySlug)); });
    if (text)
        policyContent_ = *text;
}

QCoro::Task<> CatalogService::fetchAgreement()
{
    auto useCase = useCases_->fetchContentUseCase;
    const auto text = co_await requestHandler_->handle<QString>(
        [useCase] { return useCase->execute(QString::fromLatin1(kTermsSlug)); });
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
    auto reply = co_await useCases_->fetchVpnCountriesUseCase->execute(std::move(query));
    if (!reply)
        co_return false;
    target = std::move(reply->items);
    co_return true;
}

QCoro::Task<> CatalogService::fetchVpnCountries(Json query)
{
    co_await fetchCountries(std::move(query), vpnCountries_);
}

QCoro::Task<> CatalogService::fetchAllCountries()
{
    co_await fetchCountries(allCountriesQuery(), allCountries_);
}

QCoro::Task<> CatalogService::fetchFAQList(QString language, bool reset)
{
    if (reset) {
        faqGeneration_.next();
        faqLanguage_ = language.toLower();
    }
    const Generation::Value generation = faqGeneration_.current();
    co_await faqQueue_.run([this, language = std::move(language), reset, generation] {
        return loadFaqPage(language, reset, generation);
    });
}

QCoro::Task<> CatalogService::refreshFAQList(QString language)
{
    co_await fetchFAQList(std::move(language), true);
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
    auto reply = co_await useCases_->fetchFaqListUseCase->execute(language.toLower(), faqQuery(requested));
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
