#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace orlix {

// The values of the build that the endpoint catalogue and the failover work
// from. Tests make their own; the application takes fromBuild().
struct EndpointSettings {
    // Key id ("main", "reserve") to the Base64 of a raw 32-byte Ed25519
    // public key.
    QMap<QString, QString> trustedKeys;
    // Absolute addresses of the manifest file, tried in this order.
    QStringList builtInMirrors;
    // The support bot's address shown next to the recovery-code field.
    QString recoveryLink;
    // What a genuine backend answers under "service" in its "/ping" reply.
    QString serviceId;

    static EndpointSettings fromBuild();

    // "main=BASE64,reserve=BASE64": pairs split at the first '=' (Base64
    // padding keeps its own), blanks around items dropped, empty items skipped.
    static QMap<QString, QString> parseKeyList(const QString &text);
    // Comma-separated, blanks dropped, empty items skipped, order kept.
    static QStringList parseList(const QString &text);
};

// The failover's own bases: the production API base (what the backend clients
// start from and the fallback of `current`) and the cloud API base; together,
// in this order, the built-in candidates.
struct ApiFailoverSettings {
    QString productionBase;
    QString cloudBase;

    static ApiFailoverSettings fromBuild();
    QStringList builtInCandidates() const;
};

} // namespace orlix
