/*
 * Declares the conversion from the received configuration record to the domain's RemoteAppConfig.
 */
#pragma once

#include "data/model/app_config_data.h"
#include "domain/entity/app_config_model.h"

namespace orlix::AppConfigDataMapper {

RemoteAppConfig toModel(const AppConfigData &data);

} // namespace orlix::AppConfigDataMapper
