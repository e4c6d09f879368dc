/*
 * Writes one debug log line and sets up nothing else.
 */
#include "shared/config/env_constants.h"

#include "shared/log/log.h"

namespace orlix {

void EnvConstants::init()
{
    Log::d(QStringLiteral("EnvConstants initialized"), QStringLiteral("FLAVOR"));
}

} // namespace orlix
