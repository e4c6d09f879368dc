#include "data/mapper/server_data_mapper.h"

#include "data/mapper/country_data_mapper.h"

namespace orlix {

ServerModel ServerDataMapper::toModel(const ServerData &data)
{
    ServerModel model;
    model.id = data.id;
    model.created = data.created;
    model.updated = data.updated;
    model.active = data.active;
    model.countryId = data.countryId;
    model.domain = data.domain;
    model.ip = data.ip;
    model.description = data.description;
    model.activeClients = data.activeClients;
    model.maxClients = data.maxClients;
    model.proto = data.proto;
    model.forFreeUse = data.forFreeUse;
    model.isPrivate = data.isPrivate;
    model.privateInUsage = data.privateInUsage;
    model.alive = data.alive;
    model.appState = data.appState;
    model.activeSessions = data.activeSessions;
    model.connectInfo = data.connectInfo;
    model.lastAliveDate = data.lastAliveDate;
    model.deployDate = data.deployDate;
    model.deploySucceeded = data.deploySucceeded;
    model.deployManual = data.deployManual;
    model.provider = data.provider;
    model.hosting = data.hosting;
    model.diskUsagePercent = data.diskUsagePercent;
    model.serverGroupId = data.serverGroupId;
    model.isFavourite = data.isFavourite;
    model.country = CountryDataMapper::toModel(data.country);
    model.flagPathIcon = data.country.isoName;
    return model;
}

} // namespace orlix
