/*
 * Converts the manifest record to and from JSON, and to a text form and a hash. fromJson checks
 * JSON types only, so an absent version reads as 0 and an absent list as empty. The rules for
 * versions, dates and addresses are the verifier's, which fills the record itself without calling
 * fromJson.
 */
#include "data/endpoints/endpoint_manifest_data.h"

#include "data/endpoints/endpoint_json_fields.h"
#include "shared/json/json.h"

#include <QHashFunctions>

namespace orlix {

namespace {
constexpr const char *kRecord = "EndpointManifestData";
}

EndpointManifestData EndpointManifestData::fromJson(const Json &json)
{
    endpoint_json::requireObject(json, kRecord);
    EndpointManifestData manifest;
    manifest.version = endpoint_json::integer(json, "version", kRecord);
    manifest.updated = endpoint_json::text(json, "updated", kRecord);
    manifest.expiresAt = endpoint_json::text(json, "expires", kRecord);
    manifest.api = endpoint_json::texts(json, "api", kRecord);
    manifest.panel = endpoint_json::texts(json, "panel", kRecord);
    manifest.sub = endpoint_json::texts(json, "sub", kRecord);
    manifest.mirrors = endpoint_json::texts(json, "mirrors", kRecord);
    return manifest;
}

Json EndpointManifestData::toJson() const
{
    Json json = Json::object();
    json["version"] = version;
    json["updated"] = orlix::toJson(updated);
    // Must stay the name that fromJson reads, or the expiry would be lost in a round trip.
    json["expires"] = orlix::toJson(expiresAt);
    json["api"] = endpoint_json::toJson(api);
    json["panel"] = endpoint_json::toJson(panel);
    json["sub"] = endpoint_json::toJson(sub);
    json["mirrors"] = endpoint_json::toJson(mirrors);
    return json;
}

QString EndpointManifestData::toString() const
{
    using endpoint_json::listText;
    // One arg call fills all the places in a single pass, so a "%1" inside a value is printed as
    // it stands.
    return QStringLiteral("EndpointManifestData(version: %1, updated: %2, expiresAt: %3, api: %4, panel: %5, sub: %6, "
                          "mirrors: %7)")
        .arg(QString::number(version), updated, expiresAt, listText(api), listText(panel), listText(sub),
             listText(mirrors));
}

size_t qHash(const EndpointManifestData &manifest, size_t seed) noexcept
{
    // Covers each field that operator== compares; leave none in that equality does not look at, or
    // equal manifests could hash differently.
    return qHashMulti(seed, manifest.version, manifest.updated, manifest.expiresAt, manifest.api, manifest.panel,
                      manifest.sub, manifest.mirrors);
}

} // namespace orlix
