/*
 * Describes one VPN server as a plain value whose members all start at zero, false or empty text,
 * apart from the embedded country, which has its own defaults. A constexpr table then ties each
 * member to its outside names, and the record macro is given the finished type. Data moves between
 * backend JSON and the members by that table, so names are changed there and not at the places
 * that use the struct.
 */
#pragma once

#include "data/model/country_data.h"
#include "shared/record/record_json.h"

#include <QString>

namespace orlix {

// One VPN server of the backend's "/network_node" list.
struct ServerData {
    qint64 id = 0;
    QString created;
    QString updated;
    bool active = false;
    // Nothing in the struct ties this id to the embedded country below. Code that changes one must
    // change the other itself.
    qint64 countryId = 0;
    QString domain;
    QString ip;
    QString description;
    CountryData country;
    // A plain number has no state for "not set": 0 can be a real count or just the default. The
    // same holds for the other counters here.
    qint64 activeClients = 0;
    qint64 maxClients = 0;
    qint64 proto = 0;
    qint64 bandwidthLimit = 0;
    bool forFreeUse = false;
    bool isPrivate = false; // "private" in JSON and in the text form
    bool isFavourite = false;
    bool privateInUsage = false;
    bool alive = false;
    bool appState = false;
    qint64 activeSessions = 0;
    QString connectInfo;
    // Dates stay as text and are not parsed here, so empty means no date and any comparison by
    // time needs a conversion first.
    QString lastAliveDate;
    QString deployDate;
    bool deploySucceeded = false;
    bool deployManual = false;
    QString provider;
    QString hosting;
    qint64 diskUsagePercent = 0;
    qint64 serverGroupId = 0;

    // With three arguments, the first name belongs to the text form and the second is the JSON
    // key. For example, isFavourite is "isFavourite" in text but "is_favorite" in JSON, and
    // description is read from "desc". A new member needs an entry here too, or the table does not
    // know it.
    static constexpr auto fields()
    {
        using D = ServerData;
        using record::field;
        return std::tuple{field("id", "_id", &D::id),
                          field("created", "_created", &D::created),
                          field("updated", "_updated", &D::updated),
                          field("active", "active", &D::active),
                          field("countryId", "country_id", &D::countryId),
                          field("domain", "domain", &D::domain),
                          field("ip", "ip", &D::ip),
                          field("description", "desc", &D::description),
                          field("country", "_country", &D::country),
                          field("activeClients", "active_clients", &D::activeClients),
                          field("maxClients", "max_clients", &D::maxClients),
                          field("proto", "proto", &D::proto),
                          field("bandwidthLimit", "bandwidth_limit", &D::bandwidthLimit),
                          field("forFreeUse", "for_free_use", &D::forFreeUse),
                          field("private", "private", &D::isPrivate),
                          field("isFavourite", "is_favorite", &D::isFavourite),
                          field("privateInUsage", "private_in_usage", &D::privateInUsage),
                          field("alive", "alive", &D::alive),
                          field("appState", "app_state", &D::appState),
                          field("activeSessions", "active_sessions", &D::activeSessions),
                          field("connectInfo", "connect_info", &D::connectInfo),
                          field("lastAliveDate", "last_alive_date", &D::lastAliveDate),
                          field("deployDate", "deploy_date", &D::deployDate),
                          field("deploySucceeded", "deploy_succeeded", &D::deploySucceeded),
                          field("deployManual", "deploy_manual", &D::deployManual),
                          field("provider", "provider", &D::provider),
                          field("hosting", "hosting", &D::hosting),
                          field("diskUsagePercent", "disk_usage_percent", &D::diskUsagePercent),
                          field("serverGroupId", "server_group_id", &D::serverGroupId)};
    }
    ORLIX_JSON_RECORD(ServerData)
};

} // namespace orlix
