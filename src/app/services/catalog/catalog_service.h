#pragma once

#include "domain/entity/faq_model.h"
#include "domain/entity/server_country_model.h"
#include "shared/async/async_serial_queue.h"
#include "shared/async/generation.h"
#include "shared/async/single_flight.h"
#include "shared/json/json_fwd.h"

#include <QCoroTask>
#include <QList>
#include <QProperty>
#include <QString>

#include <memory>

namespace orlix {

class NetworkRequestHandler;

namespace app {
struct AppUseCases;
}

// The backend's public catalogue for the whole process: the countries with
// VPN servers, all countries, the FAQ (paged) and the two legal documents.
class CatalogService {
public:
    static constexpr int kFaqPageSize = 25;

    CatalogService(std::shared_ptr<app::AppUseCases> useCases, std::shared_ptr<NetworkRequestHandler> requestHandler);

    // Made as the locator makes it: the first loading starts at once.
    static std::shared_ptr<CatalogService> createStarted(std::shared_ptr<app::AppUseCases> useCases,
                                                         std::shared_ptr<NetworkRequestHandler> requestHandler);

    // Loads everything once more: the documents, the next FAQ page, then both
    // country lists. A call while a load runs joins that load.
    QCoro::Task<> init();
    // Joins the running load; else loads unless an earlier load brought both
    // country lists.
    QCoro::Task<> initUnlessLoaded();
    QCoro::Task<> fetchPolicy();
    QCoro::Task<> fetchAgreement();
    QCoro::Task<> fetchVpnCountries(Json query);
    QCoro::Task<> fetchAllCountries();
    // The next FAQ page in `language`; with `reset`, the first page, whose
    // reply replaces the list. Loads run one at a time, and a reset drops the
    // replies of every load asked for before it, so the list never mixes
    // languages or holds a page twice.
    QCoro::Task<> fetchFAQList(QString language = QStringLiteral("en"), bool reset = false);
    QCoro::Task<> refreshFAQList(QString language);

    const QProperty<QString> &policyContent() const { return policyContent_; }
    const QProperty<QString> &agreementContent() const { return agreementContent_; }
    const QProperty<QList<ServerCountryModel>> &vpnCountries() const { return vpnCountries_; }
    const QProperty<QList<ServerCountryModel>> &allCountries() const { return allCountries_; }
    const QProperty<QList<FaqModel>> &faqList() const { return faqList_; }
    const QProperty<bool> &isLoadingFAQList() const { return isLoadingFAQList_; }
    const QProperty<bool> &isMoreLoadingFAQList() const { return isMoreLoadingFAQList_; }
    int page() const { return page_; }
    // The language of the FAQ pages held (or being reset to).
    QString faqLanguage() const { return faqLanguage_; }

    static Json vpnCountriesQuery();
    static Json allCountriesQuery();

private:
    QCoro::Task<> loadAll();
    QCoro::Task<> loadFaqPage(QString language, bool reset, Generation::Value generation);
    QCoro::Task<bool> fetchCountries(Json query, QProperty<QList<ServerCountryModel>> &target);

    std::shared_ptr<app::AppUseCases> useCases_;
    std::shared_ptr<NetworkRequestHandler> requestHandler_;

    QProperty<QString> policyContent_;
    QProperty<QString> agreementContent_;
    QProperty<QList<ServerCountryModel>> vpnCountries_;
    QProperty<QList<ServerCountryModel>> allCountries_;
    QProperty<QList<FaqModel>> faqList_;
    QProperty<bool> isLoadingFAQList_{true};
    QProperty<bool> isMoreLoadingFAQList_{true};
    int page_ = 1;
    QString faqLanguage_ = QStringLiteral("en");
    AsyncSerialQueue faqQueue_;
    Generation faqGeneration_;
    SingleFlight<void> loading_;
    int countryFailures_ = 0;
    bool loaded_ = false;
};

} // namespace orlix
