/*
 * Builds a country entity with names keyed by language, limiting the length of the names but not
 * of the flag field.
 */
#include "data/mapper/country_data_mapper.h"

#include "data/mapper/same_fields.h"
#include "data/mapper/translations.h"

namespace orlix {

ServerCountryModel CountryDataMapper::toModel(const std::optional<CountryData> &data)
{
    const CountryData record = data.value_or(CountryData{});
    ServerCountryModel model =
        copyOfSameFields<ServerCountryModel, &ServerCountryModel::names, &ServerCountryModel::flagPathIcon>(record);
    model.names = shownTranslations(translationsOf(record.nameEN, record.nameRU, record.name), kMaxShownName);
    model.name = displayText(model.name, kMaxShownName);
    // This is the record's iso name as received, not a path built from it.
    model.flagPathIcon = record.isoName;
    return model;
}

} // namespace orlix
