#pragma once

#include "data/model/country_data.h"
#include "domain/entity/server_country_model.h"

#include <optional>

namespace orlix {

struct CountryDataMapper {
    // An absent record reads as one whose fields are all empty: its names map
    // still holds "EN" and "RU" (both empty), unlike the default country's.
    static ServerCountryModel toModel(const std::optional<CountryData> &data);
};

} // namespace orlix
