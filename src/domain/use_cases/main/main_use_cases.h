#pragma once

#include "domain/repositories/main_repository.h"
#include "domain/use_cases/forward_use_case.h"

namespace orlix {

// (query map) → a page of ServerCountryModel
using FetchVpnCountriesUseCase = ForwardUseCase<&MainRepository::fetchVpnCountries>;
// (language code, query map) → a page of FaqModel
using FetchFaqListUseCase = ForwardUseCase<&MainRepository::fetchFAQList>;
using FetchLocalizationUseCase = ForwardUseCase<&MainRepository::fetchLocalization>;
using UpdateLocalizationUseCase = ForwardUseCase<&MainRepository::updateLocalization>;

} // namespace orlix
