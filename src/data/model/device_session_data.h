/*
 * Describes a signed-in device by listing, for each member, its name, JSON key and pointer in
 * fields().
 */
#pragma once

#include "shared/record/record_json.h"

#include <QString>

namespace orlix {

// One device signed in to the account, as the backend lists it.
struct DeviceSessionData {
    qint64 id = 0;
    QString browser;
    QString platform;
    QString deviceType;
    bool isCurrent = false;
    // The time stays as the backend's text; nothing here parses it, so whoever needs a date must
    // convert it and handle an empty string.
    QString lastSeenAt;

    static constexpr auto fields()
    {
        using D = DeviceSessionData;
        using record::field;
        return std::tuple{field("id", "_id", &D::id),
                          field("browser", "browser", &D::browser),
                          field("platform", "platform", &D::platform),
                          field("deviceType", "device_type", &D::deviceType),
                          field("isCurrent", "is_current", &D::isCurrent),
                          field("lastSeenAt", "last_seen_at", &D::lastSeenAt)};
    }
    ORLIX_JSON_RECORD(DeviceSessionData)
};

} // namespace orlix
