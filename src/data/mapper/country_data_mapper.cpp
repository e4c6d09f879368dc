#include "data/mapper/country_data_mapper.h"

#include "data/mapper/translations.h"

namespace orlix {

ServerCountryModel CountryDataMapper::toModel(const std::optional<CountryData> &data)
{
    const CountryData record = data.value_or(CountryData{});
    ServerCountryModel model;
    model.id = record.id;
    model.names = translationsOf(record.nameEN, record.nameRU, record.name);
    model.name = record.name;
    model.created = record.created;
    model.updated = record.updated;
    model.isoName = record.isoName;
    model.isoName3 = record.isoName3;
    model.withVpn = record.withVpn;
    model.flagPathIcon = record.isoName;
    return model;
}

} // namespace orlix
