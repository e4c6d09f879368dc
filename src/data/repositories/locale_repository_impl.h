/*
 * Declares the repository that answers the domain's MainRepository interface by way of a single
 * remote source.
 */
#pragma once

#include "domain/repositories/main_repository.h"

#include <memory>

namespace orlix {

class MainRemoteDataSource;

// The main area's repository (countries, FAQ, interface language).
class LocaleRepositoryImpl final : public MainRepository {
public:
    explicit LocaleRepositoryImpl(std::shared_ptr<MainRemoteDataSource> remote);

    QCoro::Task<RemoteResult<PaginationModel<ServerCountryModel>>> fetchVpnCountries(Json queryParameters) override;
    QCoro::Task<RemoteResult<PaginationModel<FaqModel>>> fetchFAQList(QString languageCode,
                                                                      Json queryParameters) override;
    QCoro::Task<QString> fetchLocalization() override;
    QCoro::Task<> updateLocalization(QString languageCode) override;

private:
    // Shared with whoever else holds the source. The methods use it without a check, so the
    // constructor has to be given a source that exists.
    std::shared_ptr<MainRemoteDataSource> remote_;
};

} // namespace orlix
