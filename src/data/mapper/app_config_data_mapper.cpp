/*
 * Assembles the remote configuration, copying three nested groups by field name.
 */
#include "data/mapper/app_config_data_mapper.h"

#include "data/mapper/same_fields.h"

namespace orlix::AppConfigDataMapper {

RemoteAppConfig toModel(const AppConfigData &data)
{
    // The outer fields are assigned by hand, so one added to RemoteAppConfig needs a line here: no
    // build check reports it.
    RemoteAppConfig config;
    config.update = copyOfSameFields<AppUpdateConfig>(data.update);
    config.logs = copyOfSameFields<AppLogsConfig>(data.logs);
    config.links = copyOfSameFields<AppLinksConfig>(data.links);
    config.features = data.features;
    config.ttl = data.configTtlSec;
    config.logsOverrideUntil = data.logsOverrideUntil;
    return config;
}

} // namespace orlix::AppConfigDataMapper
