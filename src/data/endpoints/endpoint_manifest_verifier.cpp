/*
 * Turns the text of a signed envelope into a manifest, or refuses it with a FormatError at the
 * first check that fails. verify opens the envelope, finds the trusted key by its id and checks
 * the signature over the decoded payload; parseManifest then checks version, expiry and addresses.
 * Keep that order: the payload is not parsed until its signature holds. isUnexpired repeats the
 * expiry test on a manifest that was read earlier.
 */
#include "data/endpoints/endpoint_manifest_verifier.h"

#include "data/endpoints/endpoint_envelope_data.h"
#include "shared/async/clock.h"
#include "shared/crypto/ed25519.h"
#include "shared/exceptions/error_categories.h"

#include "shared/utils/strict_decoding.h"
#include <QRegularExpression>

#include <limits>

namespace orlix {

namespace {

[[noreturn]] void refuse(const char *message)
{
    throw FormatError(QString::fromLatin1(message));
}

std::optional<QByteArray> decodeBase64(const QString &text)
{
    // toLatin1 turns characters outside Latin-1 into '?', which the strict
    // decoder refuses in turn, so nothing foreign slips through.
    return decodeBase64Strict(text.toLatin1());
}

// Gives nothing for a value that is not an integer within qint64, so 3 passes, while "3", 3.0 and
// 9223372036854775808 do not.
std::optional<qint64> manifestVersion(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

// Checks one URL list member; answers the texts as given.
QStringList urlList(const Json &payload, const char *key, bool originOnly)
{
    const auto it = payload.find(key);
    // An absent list is refused here; an empty one passes and is left to parseManifest.
    if (it == payload.end() || !it->is_array())
        refuse("Invalid endpoint URL list");
    QStringList list;
    for (const Json &element : *it) {
        if (!element.is_string())
            refuse("Expected an HTTPS endpoint");
        const QString text = jsonString(element);
        // One bad entry refuses the whole manifest; it is not skipped.
        if (!EndpointManifestVerifier::httpsUrl(text, originOnly))
            refuse("Expected an HTTPS endpoint");
        list << text;
    }
    return list;
}

// `panel` is optional and read by nothing: kept only when it is wholly valid.
QStringList panelList(const Json &payload)
{
    const auto it = payload.find("panel");
    if (it == payload.end() || !it->is_array())
        return {};
    QStringList list;
    for (const Json &element : *it) {
        if (!element.is_string() || !EndpointManifestVerifier::httpsUrl(jsonString(element), true))
            return {};
        list << jsonString(element);
    }
    return list;
}

// The raw authority of an absolute URL text: between "//" and the first "/",
// "?" or "#".
QStringView authorityOf(QStringView text)
{
    const qsizetype start = text.indexOf(u"//");
    if (start < 0)
        return {};
    QStringView rest = text.mid(start + 2);
    qsizetype end = rest.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    return rest.left(end);
}

} // namespace

EndpointManifestVerifier::EndpointManifestVerifier(QMap<QString, QString> trustedKeys, const Clock &clock)
    : trustedKeys_(std::move(trustedKeys)), clock_(clock)
{
}

EndpointManifestData EndpointManifestVerifier::verify(const QString &text, bool allowExpired) const
{
    const QByteArray utf8 = text.toUtf8();
    const auto parsedEnvelope = parseJson(utf8);
    if (!parsedEnvelope || !parsedEnvelope->is_object())
        refuse("Invalid endpoint manifest");
    const Json &envelopeJson = *parsedEnvelope;

    // fromJson would turn an absent or null member into an empty text, so presence is checked
    // before it runs.
    for (const char *key : {"payload", "key_id", "signature"}) {
        const auto it = envelopeJson.find(key);
        if (it == envelopeJson.end() || !it->is_string())
            refuse("Invalid endpoint manifest envelope");
    }
    const EndpointEnvelopeData envelope = EndpointEnvelopeData::fromJson(envelopeJson);

    const std::optional<QByteArray> payload = decodeBase64(envelope.payload);
    if (!payload)
        refuse("Invalid endpoint manifest envelope");

    // The envelope only names a key; the key itself comes from the trusted map, and an unknown id
    // ends here.
    const auto key = trustedKeys_.constFind(envelope.keyId);
    if (key == trustedKeys_.constEnd())
        refuse("Invalid endpoint manifest signature metadata");
    // A key or signature that is not Base64 at all has no valid length either.
    const QByteArray publicKey = decodeBase64(*key).value_or(QByteArray());
    const QByteArray signature = decodeBase64(envelope.signature).value_or(QByteArray());
    if (publicKey.size() != crypto::kEd25519PublicKeySize || signature.size() != crypto::kEd25519SignatureSize)
        refuse("Invalid Ed25519 key or signature length");

    // The signature covers the decoded payload bytes, not their Base64 text. No answer and a false
    // answer are both refusals.
    const auto valid = crypto::ed25519Verify(publicKey, *payload, signature);
    if (!valid || !*valid)
        refuse("Invalid endpoint manifest signature");

    const std::optional<QString> payloadText = decodeUtf8Strict(*payload);
    if (!payloadText)
        refuse("Invalid endpoint manifest payload");
    const QByteArray payloadUtf8 = payloadText->toUtf8();
    const auto manifestJson = parseJson(payloadUtf8);
    if (!manifestJson || !manifestJson->is_object())
        refuse("Invalid endpoint manifest payload");

    return parseManifest(*manifestJson, allowExpired);
}

EndpointManifestData EndpointManifestVerifier::parseManifest(const Json &payload, bool allowExpired) const
{
    const auto versionIt = payload.find("version");
    const std::optional<qint64> version = versionIt == payload.end() ? std::nullopt : manifestVersion(*versionIt);
    // The lowest version accepted is 1.
    if (!version || *version < 1)
        refuse("Invalid endpoint manifest metadata");

    const auto expiresIt = payload.find("expires");
    std::optional<QDateTime> expires;
    if (expiresIt != payload.end() && expiresIt->is_string())
        expires = parseZonedDateTime(jsonString(*expiresIt));
    // allowExpired waives only the comparison: the date must still be present and readable. A
    // manifest whose expiry equals the current time has already expired.
    if (!expires || (!allowExpired && !(clock_.nowUtc() < *expires)))
        refuse("Missing, invalid or expired endpoint manifest expiration");

    // API entries must be bare origins, because ApiFailoverService::originBase keeps only scheme,
    // host and port and sets its own path. Mirrors are addresses of files, so they may have a path
    // and a query.
    const QStringList api = urlList(payload, "api", true);
    const QStringList mirrors = urlList(payload, "mirrors", false);
    if (api.isEmpty() || mirrors.isEmpty())
        refuse("Empty endpoint URL list");

    EndpointManifestData manifest;
    try {
        manifest.version = *version;
        const auto updated = payload.find("updated");
        // Optional: when absent or not a text it stays empty, and the manifest is still accepted.
        if (updated != payload.end() && updated->is_string())
            manifest.updated = jsonString(*updated);
        // The iterator is valid here, since `expires` was set only from a text that was found. The
        // text is kept as given and parsed again by isUnexpired.
        manifest.expiresAt = jsonString(*expiresIt);
        manifest.api = api;
        manifest.mirrors = mirrors;
        manifest.panel = panelList(payload);
        // "sub" is never taken from a payload.
    } catch (const std::exception &) {
        refuse("Invalid endpoint manifest fields");
    }
    return manifest;
}

bool EndpointManifestVerifier::isUnexpired(const EndpointManifestData &manifest) const
{
    const std::optional<QDateTime> expires = parseZonedDateTime(manifest.expiresAt);
    // A date that cannot be read counts as expired.
    return expires && clock_.nowUtc() < *expires;
}

std::optional<QUrl> EndpointManifestVerifier::httpsUrl(const QString &text, bool originOnly)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (url.host().isEmpty() || !url.userInfo().isEmpty() || authorityOf(text).contains(u'@'))
        return std::nullopt;
    if (url.hasFragment())
        return std::nullopt;
    if (originOnly) {
        const QString path = url.path();
        if (url.hasQuery() || !(path.isEmpty() || path == u"/"))
            return std::nullopt;
    }
    return url;
}

// Example: "2030-01-02T03:04:05.5+02:00" gives 500 milliseconds and an offset of 7200 seconds, so
// the result is 01:04:05.500 UTC on the same day.
std::optional<QDateTime> EndpointManifestVerifier::parseZonedDateTime(const QString &text)
{
    // Date, time and a zone are all required: a time without a zone would be
    // read as local time, which differs from machine to machine.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(([+-]?\d{4,6})-?(\d\d)-?(\d\d)[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)? ?(?:([Zz])|([+-])(\d\d)(?::?(\d\d))?))")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const int hour = number(4);
    const int minute = match.hasCaptured(5) ? number(5) : 0;
    const int second = match.hasCaptured(6) ? number(6) : 0;
    int millisecond = 0;
    // The fraction is cut or padded to three digits: "5" becomes 500 and "123456" becomes 123.
    // Unpadded, "5" would count as 5 milliseconds.
    if (match.hasCaptured(7))
        millisecond = match.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(hour, minute, second, millisecond);
    // The pattern checks only the number of digits; month 13, hour 24 and second 60 are refused
    // here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    int offsetSeconds = 0;
    // Group 8 is the "Z", which leaves the offset at zero. Otherwise the pattern guarantees a sign
    // and hours, and the minutes may be left out.
    if (!match.hasCaptured(8)) {
        const int offsetHours = number(10);
        const int offsetMinutes = match.hasCaptured(11) ? number(11) : 0;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // "+02:30" gives (2 * 60 + 30) * 60 = 9000 seconds. The value is subtracted below, because
        // a zone ahead of UTC reaches the same wall time earlier.
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60;
        if (match.captured(9) == u"-")
            offsetSeconds = -offsetSeconds;
    }
    // The wall time at the given offset, moved to UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace orlix
