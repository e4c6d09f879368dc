#pragma once

#include "shared/record/record_json.h"

#include <QString>

namespace orlix {

// Lenient readers for the location numbers of GET "/user/info": they never
// reject a reply. Whole numbers: a JSON number cut toward zero; a text read
// as decimal (or hexadecimal after "0x") digits, else as a decimal number
// with fraction and exponent, cut toward zero; anything else, and any value
// that is not finite or does not fit, gives 0.
qint64 lenientWholeNumber(const Json &value);
// Real numbers: a JSON number; a text holding a decimal number, or the words
// NaN and Infinity (with an optional sign); anything else gives 0.0.
double lenientRealNumber(const Json &value);

// The client's address as the backend sees it and where it is located.
// The status comes from "_status"; a key "status" means nothing.
struct PersonalInfoData {
    QString status;
    QString browser;
    QString city;
    QString country;
    QString countryCode;
    QString countryCode3;
    qint64 countryId = 0;
    QString ip;
    double latitude = 0.0;
    double longitude = 0.0;
    QString platform;
    QString provider;

    static constexpr auto fields()
    {
        using D = PersonalInfoData;
        using record::field;
        return std::tuple{field("status", "_status", &D::status),
                          field("browser", "browser", &D::browser),
                          field("city", "city", &D::city),
                          field("country", "country", &D::country),
                          field("countryCode", "country_code", &D::countryCode),
                          field("countryCode3", "country_code_3", &D::countryCode3),
                          field("countryId", "country_id", &D::countryId, &lenientWholeNumber),
                          field("ip", "ip", &D::ip),
                          field("latitude", "latitude", &D::latitude, &lenientRealNumber),
                          field("longitude", "longitude", &D::longitude, &lenientRealNumber),
                          field("platform", "platform", &D::platform),
                          field("provider", "provider", &D::provider)};
    }
    ORLIX_JSON_RECORD(PersonalInfoData)
};

// The account's traffic quota of one day.
struct TrafficQuotaData {
    bool isLimited = false;
    QString day;
    qint64 totalBytes = 0;
    qint64 usedBytes = 0;

    static constexpr auto fields()
    {
        using D = TrafficQuotaData;
        using record::field;
        return std::tuple{field("isLimited", "is_limited", &D::isLimited), field("day", "day", &D::day),
                          field("totalBytes", "total_bytes", &D::totalBytes),
                          field("usedBytes", "used_bytes", &D::usedBytes)};
    }
    ORLIX_JSON_RECORD(TrafficQuotaData)

    // The quota under the reply's "quota". A reply without a usable quota
    // object (absent, null, any other type) has the all-default quota; a
    // reply that is not an object throws TypeError.
    static TrafficQuotaData fromResponseJson(const Json &reply);
};

} // namespace orlix
