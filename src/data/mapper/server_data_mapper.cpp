/*
 * Copies a server by field name and hands its nested country to CountryDataMapper.
 */
#include "data/mapper/server_data_mapper.h"

#include "data/mapper/country_data_mapper.h"
#include "data/mapper/same_fields.h"

namespace orlix {

ServerModel ServerDataMapper::toModel(const ServerData &data)
{
    ServerModel model = copyOfSameFields<ServerModel, &ServerModel::country, &ServerModel::flagPathIcon>(data);
    model.country = CountryDataMapper::toModel(data.country);
    // The same value that the mapped country holds in its own flagPathIcon.
    model.flagPathIcon = data.country.isoName;
    return model;
}

} // namespace orlix
