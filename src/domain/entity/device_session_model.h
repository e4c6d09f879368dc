#pragma once

#include "shared/record/record.h"

#include <QString>
#include <QStringList>

namespace orlix {

// A device signed in to the account; isCurrent marks this application's own.
struct DeviceSessionModel {
    qint64 id = 0;
    QString browser;
    QString platform;
    QString deviceType;
    bool isCurrent = false;
    QString lastSeenAt; // ISO 8601, as the backend sent it

    static constexpr auto fields()
    {
        using M = DeviceSessionModel;
        using record::field;
        return std::tuple{field("id", &M::id),
                          field("browser", &M::browser),
                          field("platform", &M::platform),
                          field("deviceType", &M::deviceType),
                          field("isCurrent", &M::isCurrent),
                          field("lastSeenAt", &M::lastSeenAt)};
    }
    ORLIX_RECORD(DeviceSessionModel)

    // Device type, platform and browser joined by one space, leaving out the
    // blank ones and exact repeats. Kept texts are not trimmed: the backend's
    // "iOS " and "iOS" are two different texts and both show.
    QString title() const
    {
        QStringList kept;
        for (const QString *part : {&deviceType, &platform, &browser}) {
            if (!part->trimmed().isEmpty() && !kept.contains(*part))
                kept << *part;
        }
        return kept.join(QLatin1Char(' '));
    }
};

} // namespace orlix
