/*
 * Holds two independent value types: the client's address with its location, and the traffic quota
 * of one day. Each one is a set of defaulted members and a static fields() list that pairs every
 * member with its name. The numbers are stored as given, with no range checks.
 */
#pragma once

#include "shared/record/record.h"

#include <QString>

namespace orlix {

// The client's public address as the backend sees it, and where it is.
struct PersonalInfoModel {
    QString status;
    QString browser;
    QString city;
    QString country;
    QString countryCode;
    QString countryCode3;
    qint64 countryId = 0;
    QString ip;
    // With both coordinates at 0.0 the default is also a real point on the map, so the pair alone
    // can't tell "not set" from a location.
    double latitude = 0.0;
    double longitude = 0.0;
    QString platform;
    QString provider;

    static constexpr auto fields()
    {
        using M = PersonalInfoModel;
        using record::field;
        return std::tuple{field("status", &M::status),
                          field("browser", &M::browser),
                          field("city", &M::city),
                          field("country", &M::country),
                          field("countryCode", &M::countryCode),
                          field("countryCode3", &M::countryCode3),
                          field("countryId", &M::countryId),
                          field("ip", &M::ip),
                          field("latitude", &M::latitude),
                          field("longitude", &M::longitude),
                          field("platform", &M::platform),
                          field("provider", &M::provider)};
    }
    ORLIX_RECORD(PersonalInfoModel)
};

// The account's traffic of one day, in bytes. The value with every default
// is the empty quota.
struct TrafficQuotaModel {
    bool isLimited = false;
    QString day;
    qint64 totalBytes = 0;
    // Not capped by totalBytes. The type is signed, so a total of 100 with 150 used gives -50 left
    // rather than a huge number.
    qint64 usedBytes = 0;

    static constexpr auto fields()
    {
        using M = TrafficQuotaModel;
        using record::field;
        return std::tuple{field("isLimited", &M::isLimited), field("day", &M::day), field("totalBytes", &M::totalBytes),
                          field("usedBytes", &M::usedBytes)};
    }
    ORLIX_RECORD(TrafficQuotaModel)
};

} // namespace orlix
