#pragma once

#include "shared/json/json_fwd.h"

#include <QString>
#include <QStringList>

#include <cstddef>

namespace orlix {

// The endpoint manifest: where the backend's API can be reached and where
// newer manifests can be fetched. `panel` and `sub` are carried but read by
// nothing; a verified manifest never has `sub` entries.
struct EndpointManifestData {
    qint64 version = 0;
    QString updated;
    QString expiresAt; // JSON member "expires"
    QStringList api;
    QStringList panel;
    QStringList sub;
    QStringList mirrors;

    // Missing or null members take their defaults; a member of another type
    // throws TypeError. Nothing is validated here (see the verifier).
    static EndpointManifestData fromJson(const Json &json);
    // Writes every member.
    Json toJson() const;
    // "EndpointManifestData(version: 3, updated: …, expiresAt: …, api: [a, b], …)"
    QString toString() const;

    bool operator==(const EndpointManifestData &) const = default;
};

size_t qHash(const EndpointManifestData &manifest, size_t seed = 0) noexcept;

} // namespace orlix
