#pragma once

#include "shared/record/record.h"

#include <QMap>
#include <QString>

namespace orlix {

// A country as the rest of the system sees it, in a server and in the country
// list. Stored inside the remembered servers, hence its own JSON form, whose
// keys are the field names.
struct ServerCountryModel {
    qint64 id = 0;
    QMap<QString, QString> names; // "EN" and "RU" → the name in that language
    QString name;
    QString created;
    QString updated;
    QString isoName;
    QString isoName3;
    bool withVpn = false;
    QString flagPathIcon; // the two-letter code, which picks the flag

    static constexpr auto fields()
    {
        using M = ServerCountryModel;
        return std::tuple{record::field("id", &M::id),
                          record::field("names", &M::names),
                          record::field("name", &M::name),
                          record::field("created", &M::created),
                          record::field("updated", &M::updated),
                          record::field("isoName", &M::isoName),
                          record::field("isoName3", &M::isoName3),
                          record::field("withVpn", &M::withVpn),
                          record::field("flagPathIcon", &M::flagPathIcon)};
    }
    ORLIX_JSON_RECORD_DECLARED(ServerCountryModel)
};

} // namespace orlix
