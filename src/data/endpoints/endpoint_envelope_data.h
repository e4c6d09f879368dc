#pragma once

#include "shared/json/json.h"

#include <QString>

#include <cstddef>

namespace orlix {

// The signed form of the endpoint manifest as it travels and is stored:
// the id of the signing key, the manifest's UTF-8 JSON bytes in standard
// Base64, and the Base64 of the 64-byte Ed25519 signature over those bytes.
struct EndpointEnvelopeData {
    QString keyId;
    QString payload;
    QString signature;

    // Missing or null members take the empty text; a member of another type
    // throws TypeError.
    static EndpointEnvelopeData fromJson(const Json &json);
    Json toJson() const;
    // "EndpointEnvelopeData(keyId: …, payload: …, signature: …)"
    QString toString() const;

    bool operator==(const EndpointEnvelopeData &) const = default;
};

size_t qHash(const EndpointEnvelopeData &envelope, size_t seed = 0) noexcept;

} // namespace orlix
