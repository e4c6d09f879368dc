#pragma once

#include "data/client/http/cancel_token.h"
#include "data/endpoints/endpoint_manifest_data.h"
#include "data/endpoints/endpoint_manifest_verifier.h"
#include "data/endpoints/endpoint_settings.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace orlix {

class Clock;
class EndpointApiService;

// What the catalogue and the failover ask of the outside: verified manifests,
// mirror downloads, recovery codes and the ping of a candidate base.
class EndpointRemoteDataSource {
public:
    EndpointRemoteDataSource(std::shared_ptr<EndpointApiService> api, EndpointSettings settings, const Clock &clock);

    // The manifest inside an envelope text; FormatError naming the rule that
    // failed.
    EndpointManifestData verify(const QString &text, bool allowExpired) const;
    bool isUnexpired(const EndpointManifestData &manifest) const { return verifier_.isUnexpired(manifest); }

    // The mirror file's text; nothing on any failure.
    QCoro::Task<std::optional<QString>> download(QUrl uri);

    // Whether `base` answers as this backend: "/ping" answered 200 with a JSON
    // object whose "service" is the service identifier. Never throws.
    QCoro::Task<bool> ping(QString base, CancelToken cancelToken);

    // The envelope text inside a recovery code; FormatError with the reason.
    QString decodeRecoveryCode(const QString &code) const;

    static std::optional<QUrl> httpsUrl(const QString &text, bool originOnly)
    {
        return EndpointManifestVerifier::httpsUrl(text, originOnly);
    }

private:
    std::shared_ptr<EndpointApiService> api_;
    EndpointSettings settings_;
    EndpointManifestVerifier verifier_;
};

} // namespace orlix
