/*
 * Describes the backend's country object by pairing each member with its JSON key in fields(),
 * next to which ORLIX_JSON_RECORD declares the record.
 */
#pragma once

#include "shared/record/record_json.h"

#include <QString>

namespace orlix {

// The backend's country object.
struct CountryData {
    qint64 id = 0;
    QString created;
    QString updated;
    QString isoName;
    QString name;
    QString nameEN;
    QString nameRU;
    QString isoName3;
    bool withVpn = false;

    static constexpr auto fields()
    {
        using D = CountryData;
        using record::field;
        // The first text is the member's name, the second the JSON key. Several members are
        // QString, so the compiler won't notice if "name_en" and "name_ru" are swapped.
        return std::tuple{field("id", "_id", &D::id),
                          field("created", "_created", &D::created),
                          field("updated", "_updated", &D::updated),
                          field("isoName", "iso_name", &D::isoName),
                          field("name", "name", &D::name),
                          field("nameEN", "name_en", &D::nameEN),
                          field("nameRU", "name_ru", &D::nameRU),
                          field("isoName3", "iso_name_3", &D::isoName3),
                          field("withVpn", "with_vpn", &D::withVpn)};
    }
    ORLIX_JSON_RECORD(CountryData)
};

} // namespace orlix
