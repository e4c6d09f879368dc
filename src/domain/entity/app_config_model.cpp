/*
 * Works out how long a cached configuration stays current, counting from fetchedAt.
 */
#include "domain/entity/app_config_model.h"

namespace orlix {

bool CachedAppConfig::isExpired(const QDateTime &now) const
{
    if (now < fetchedAt)
        return true;
    // A ttl of 10 counts as 60, so a fetch at 12:00:00 is expired from 12:01:00 on.
    if (now >= fetchedAt.addSecs(effectiveTtlSec()))
        return true;
    return config.logsOverrideUntil && now >= *config.logsOverrideUntil;
}

QDateTime CachedAppConfig::validUntil() const
{
    const QDateTime end = fetchedAt.addSecs(effectiveTtlSec());
    if (config.logsOverrideUntil && *config.logsOverrideUntil < end)
        return *config.logsOverrideUntil;
    return end;
}

} // namespace orlix
