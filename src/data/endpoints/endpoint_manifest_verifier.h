#pragma once

#include "data/endpoints/endpoint_manifest_data.h"
#include "shared/json/json.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

namespace orlix {

class Clock;

// Checks a signed endpoint envelope and the manifest inside it. The signature
// is checked over the payload bytes before the payload is parsed at all; every
// refusal is a FormatError whose text says which rule failed.
class EndpointManifestVerifier {
public:
    // `trustedKeys`: key id to the Base64 of a raw 32-byte Ed25519 public key.
    EndpointManifestVerifier(QMap<QString, QString> trustedKeys, const Clock &clock);

    // The manifest of an envelope text. With `allowExpired` false a manifest
    // whose expiry has passed is refused too.
    EndpointManifestData verify(const QString &text, bool allowExpired) const;

    // The manifest rules alone, over an already verified payload object.
    EndpointManifestData parseManifest(const Json &payload, bool allowExpired) const;

    // Whether the manifest's expiry parses (with a zone) and lies ahead.
    bool isUnexpired(const EndpointManifestData &manifest) const;

    const QMap<QString, QString> &trustedKeys() const { return trustedKeys_; }

    // The address when `text` is an absolute https URL with a host, without
    // user information and without a fragment; with `originOnly` also without
    // a query and with an empty or "/" path.
    static std::optional<QUrl> httpsUrl(const QString &text, bool originOnly);

    // An ISO 8601 date-time that names its zone ("Z", "+hh:mm", "+hhmm",
    // "+hh"), in UTC; nothing for a text without a zone or an impossible date.
    static std::optional<QDateTime> parseZonedDateTime(const QString &text);

private:
    QMap<QString, QString> trustedKeys_;
    const Clock &clock_;
};

} // namespace orlix
