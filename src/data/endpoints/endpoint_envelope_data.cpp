/*
 * Reads the three texts of a signed envelope from JSON and writes them back under the same member
 * names. Only JSON types are checked here; the Base64 and the signature are left to the verifier,
 * which refuses absent members before it calls fromJson.
 */
#include "data/endpoints/endpoint_envelope_data.h"

#include "data/endpoints/endpoint_json_fields.h"

#include <QHashFunctions>

namespace orlix {

namespace {
constexpr const char *kRecord = "EndpointEnvelopeData";
}

EndpointEnvelopeData EndpointEnvelopeData::fromJson(const Json &json)
{
    endpoint_json::requireObject(json, kRecord);
    EndpointEnvelopeData envelope;
    envelope.keyId = endpoint_json::text(json, "key_id", kRecord);
    envelope.payload = endpoint_json::text(json, "payload", kRecord);
    envelope.signature = endpoint_json::text(json, "signature", kRecord);
    return envelope;
}

Json EndpointEnvelopeData::toJson() const
{
    Json json = Json::object();
    // Qualified because a plain toJson would find this member function, which takes no argument.
    json["key_id"] = orlix::toJson(keyId);
    json["payload"] = orlix::toJson(payload);
    json["signature"] = orlix::toJson(signature);
    return json;
}

QString EndpointEnvelopeData::toString() const
{
    return QStringLiteral("EndpointEnvelopeData(keyId: %1, payload: %2, signature: %3)").arg(keyId, payload, signature);
}

size_t qHash(const EndpointEnvelopeData &envelope, size_t seed) noexcept
{
    return qHashMulti(seed, envelope.keyId, envelope.payload, envelope.signature);
}

} // namespace orlix
