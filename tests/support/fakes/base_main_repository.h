/*
 * Stands in for the main repository in tests, failing the test on any method that the derived fake
 * leaves alone.
 */
#pragma once

#include "domain/repositories/main_repository.h"
#include "shared/json/json.h"
#include "support/fakes/unscripted.h"

namespace orlix::test {

// Every call fails the test unless the test's fake overrides it.
class BaseMainRepository : public MainRepository {
public:
    // The caller awaits an error of kind unknown, not an empty page, so it takes its error path.
    QCoro::Task<RemoteResult<PaginationModel<ServerCountryModel>>> fetchVpnCountries(Json) override
    {
        return unscripted<RemoteResult<PaginationModel<ServerCountryModel>>>("MainRepository::fetchVpnCountries");
    }
    QCoro::Task<RemoteResult<PaginationModel<FaqModel>>> fetchFAQList(QString, Json) override
    {
        return unscripted<RemoteResult<PaginationModel<FaqModel>>>("MainRepository::fetchFAQList");
    }
    QCoro::Task<QString> fetchLocalization() override
    {
        return unscripted<QString>("MainRepository::fetchLocalization");
    }
    // With T as void the helper only records the failure and finishes, so an awaiting caller
    // resumes normally.
    QCoro::Task<> updateLocalization(QString) override
    {
        return unscripted<void>("MainRepository::updateLocalization");
    }
};

} // namespace orlix::test
