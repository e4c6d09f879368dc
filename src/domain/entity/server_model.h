#pragma once

#include "domain/entity/server_country_model.h"
#include "shared/record/record.h"

#include <QString>

namespace orlix {

// A VPN server as the whole system sees it. Its JSON form (keys are the field
// names, the country nested) is what the settings keep for the last selected
// and the last connected server. The value with every default is the empty
// server; id -1 is the automatic one.
struct ServerModel {
    qint64 id = 0;
    QString created;
    QString updated;
    bool active = false;
    qint64 countryId = 0;
    QString domain;
    QString ip;
    QString description;
    qint64 activeClients = 0;
    qint64 maxClients = 0;
    qint64 proto = 0;
    bool forFreeUse = false;
    bool isPrivate = false; // "private" in JSON and in the text form
    bool privateInUsage = false;
    bool alive = false;
    bool appState = false;
    qint64 activeSessions = 0;
    QString connectInfo;
    QString lastAliveDate;
    QString deployDate;
    bool deploySucceeded = false;
    bool deployManual = false;
    QString provider;
    QString hosting;
    qint64 diskUsagePercent = 0;
    qint64 serverGroupId = 0;
    QString flagPathIcon;
    ServerCountryModel country;
    bool isFavourite = false;

    static constexpr auto fields()
    {
        using M = ServerModel;
        using record::field;
        return std::tuple{field("id", &M::id),
                          field("created", &M::created),
                          field("updated", &M::updated),
                          field("active", &M::active),
                          field("countryId", &M::countryId),
                          field("domain", &M::domain),
                          field("ip", &M::ip),
                          field("description", &M::description),
                          field("activeClients", &M::activeClients),
                          field("maxClients", &M::maxClients),
                          field("proto", &M::proto),
                          field("forFreeUse", &M::forFreeUse),
                          field("private", "private", &M::isPrivate),
                          field("privateInUsage", &M::privateInUsage),
                          field("alive", &M::alive),
                          field("appState", &M::appState),
                          field("activeSessions", &M::activeSessions),
                          field("connectInfo", &M::connectInfo),
                          field("lastAliveDate", &M::lastAliveDate),
                          field("deployDate", &M::deployDate),
                          field("deploySucceeded", &M::deploySucceeded),
                          field("deployManual", &M::deployManual),
                          field("provider", &M::provider),
                          field("hosting", &M::hosting),
                          field("diskUsagePercent", &M::diskUsagePercent),
                          field("serverGroupId", &M::serverGroupId),
                          field("flagPathIcon", &M::flagPathIcon),
                          field("country", &M::country),
                          field("isFavourite", &M::isFavourite)};
    }
    ORLIX_JSON_RECORD_DECLARED(ServerModel)
};

} // namespace orlix
