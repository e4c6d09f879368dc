/*
 * Turns the build's text constants into the keys, mirrors and bases that the catalogue and the
 * failover use. Parsing reports no errors: a malformed pair or blank item is dropped, so a mistake
 * in the build shows up only as a missing entry.
 */
#include "data/endpoints/endpoint_settings.h"

#include "shared/config/build_config.h"
#include "shared/config/flavor.h"

namespace orlix {

EndpointSettings EndpointSettings::fromBuild()
{
    EndpointSettings settings;
    settings.trustedKeys = parseKeyList(QString::fromUtf8(build::manifestPublicKeys));
    settings.builtInMirrors = parseList(QString::fromUtf8(build::manifestMirrors));
    settings.recoveryLink = QString::fromUtf8(build::manifestRecoveryLink).trimmed();
    settings.serviceId = QString::fromUtf8(build::endpointServiceId);
    return settings;
}

QMap<QString, QString> EndpointSettings::parseKeyList(const QString &text)
{
    QMap<QString, QString> keys;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString pair = item.trimmed();
        const qsizetype split = pair.indexOf(QLatin1Char('='));
        // Covers a missing '=' (-1) and an empty id (0). "main=" passes and stores an empty value.
        if (split <= 0)
            continue;
        // A repeated id keeps its last value.
        keys.insert(pair.left(split).trimmed(), pair.mid(split + 1).trimmed());
    }
    return keys;
}

QStringList EndpointSettings::parseList(const QString &text)
{
    QStringList list;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        // SkipEmptyParts drops only items of zero length; "a, ,b" still yields a blank one, caught
        // here after trimming.
        if (!trimmed.isEmpty())
            list << trimmed;
    }
    return list;
}

ApiFailoverSettings ApiFailoverSettings::fromBuild()
{
    return ApiFailoverSettings{ApiBases::production(), ApiBases::cloud()};
}

QStringList ApiFailoverSettings::builtInCandidates() const
{
    QStringList list;
    for (const QString &base : {productionBase, cloudBase}) {
        // Equal bases give one candidate, so the same address isn't listed twice.
        if (!base.isEmpty() && !list.contains(base))
            list << base;
    }
    return list;
}

} // namespace orlix
