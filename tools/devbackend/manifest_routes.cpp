/*
 * Builds one signed endpoint manifest at start and serves that same reply for as long as the
 * server runs. The options must be added to the parser before it parses the command line, and
 * addManifestRoutes then reads them from it. The key file is loaded and checked first, then the
 * manifest is written as JSON, signed with Ed25519 and wrapped with its key id and signature. Any
 * step that fails leaves a reason in the caller's text and stops before the route is added.
 */
#include "dev_backend_server.h"
#include "routes.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace orlix::devbackend {

namespace {

const QString kKeyOption = QStringLiteral("manifest-key");
const QString kKeyIdOption = QStringLiteral("manifest-key-id");
const QString kApiOption = QStringLiteral("manifest-api");
const QString kMirrorOption = QStringLiteral("manifest-mirror");
const QString kVersionOption = QStringLiteral("manifest-version");
const QString kExpiresOption = QStringLiteral("manifest-expires");

// A PEM key file is a few hundred bytes; anything much bigger is not one.
constexpr qint64 kMaxKeyFileBytes = 16 * 1024;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Returns an empty pointer on failure and sets the problem text on each such path; on success the
// caller owns the key and the text is left alone.
KeyPtr readEd25519Key(const QString &path, QString *problem)
{
    KeyPtr none(nullptr, &EVP_PKEY_free);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read the manifest key file: %1").arg(file.errorString());
        return none;
    }
    // One byte more than the limit is asked for, so a file that is too big shows as 16385 bytes
    // instead of being cut to a size that looks acceptable.
    const QByteArray pem = file.read(kMaxKeyFileBytes + 1);
    if (pem.size() > kMaxKeyFileBytes) {
        *problem = QStringLiteral("the manifest key file is too large");
        return none;
    }
    // The BIO reads straight from the array's memory without copying it, so pem has to outlive
    // bio. The size check above keeps the cast to int in range.
    BioPtr bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())), &BIO_free);
    KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    // OpenSSL keeps its errors in a queue for the thread; clearing it stops a failed read from
    // showing up in a later, unrelated call.
    ERR_clear_error();
    // A readable PEM key of another kind, such as RSA, is refused here, because the signing below
    // relies on Ed25519.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        *problem = QStringLiteral("the manifest key file must hold an Ed25519 private key in PEM");
        return none;
    }
    return key;
}

// Returns the raw signature, or an empty array when any OpenSSL step fails; the caller tells
// failure by that emptiness.
QByteArray sign(EVP_PKEY *key, const QByteArray &message)
{
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // An Ed25519 signature is 64 bytes. The length goes in as the room available and comes out as
    // the bytes written.
    QByteArray signature(64, '\0');
    size_t length = static_cast<size_t>(signature.size());
    // Ed25519 takes no separate digest, so the digest argument stays null, and it signs the whole
    // message in one EVP_DigestSign call, not by update and final.
    const bool signedOk = context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
                          EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                                         reinterpret_cast<const unsigned char *>(message.constData()),
                                         static_cast<size_t>(message.size())) == 1;
    ERR_clear_error();
    if (!signedOk)
        return {};
    signature.resize(static_cast<qsizetype>(length));
    return signature;
}

// Starts from an explicit array, so an option that was not given is written as [] and not as null.
Json textList(const QStringList &items)
{
    Json list = Json::array();
    for (const QString &item : items)
        list.push_back(item.toStdString());
    return list;
}

} // namespace

void addManifestOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {kKeyOption,
         QStringLiteral("Serve a signed endpoint manifest at /endpoints.json, signed at start with the Ed25519 "
                        "private key in this PEM file."),
         QStringLiteral("FILE")},
        {kKeyIdOption, QStringLiteral("Key id the manifest names."), QStringLiteral("ID"), QStringLiteral("main")},
        {kApiOption, QStringLiteral("An API origin of the manifest (repeat for more)."), QStringLiteral("URL")},
        {kMirrorOption, QStringLiteral("A mirror address of the manifest (repeat for more)."), QStringLiteral("URL")},
        {kVersionOption, QStringLiteral("Manifest version."), QStringLiteral("N"), QStringLiteral("1")},
        {kExpiresOption, QStringLiteral("Manifest expiry (ISO 8601 with a zone); default: 30 days from start."),
         QStringLiteral("TIME")},
    });
}

bool addManifestRoutes(DevBackendServer &server, const QCommandLineParser &parser, QString *problem)
{
    // Without a key file the manifest is simply off: that is success, no route is added and the
    // other manifest options are not looked at.
    if (!parser.isSet(kKeyOption))
        return true;
    const KeyPtr key = readEd25519Key(parser.value(kKeyOption), problem);
    if (!key)
        return false;

    bool versionOk = false;
    // Parsed because the manifest holds the version as a JSON number. The option's default of "1"
    // covers a missing value, and a negative number such as -1 passes.
    const qint64 version = parser.value(kVersionOption).toLongLong(&versionOk);
    if (!versionOk) {
        *problem = QStringLiteral("--manifest-version needs a whole number");
        return false;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A given expiry goes in as typed, even if it is not a date. The default counts from the start
    // of the server and does not move while it runs.
    const QString expires =
        parser.isSet(kExpiresOption) ? parser.value(kExpiresOption) : now.addDays(30).toString(Qt::ISODate);

    // The manifest is signed as given: a client under test must refuse what
    // is wrong in it, so nothing is checked or corrected here.
    Json manifest = Json::object();
    manifest["version"] = version;
    manifest["updated"] = now.toString(Qt::ISODate).toStdString();
    manifest["expires"] = expires.toStdString();
    manifest["api"] = textList(parser.values(kApiOption));
    manifest["mirrors"] = textList(parser.values(kMirrorOption));
    // These exact bytes are both signed and sent. A client has to check the signature over the
    // decoded payload, since writing the JSON anew could change the order or spacing.
    const QByteArray payload = QByteArray::fromStdString(manifest.dump());

    const QByteArray signature = sign(key.get(), payload);
    if (signature.isEmpty()) {
        *problem = QStringLiteral("cannot sign the manifest with the given key");
        return false;
    }
    Json envelope = Json::object();
    envelope["key_id"] = parser.value(kKeyIdOption).toStdString();
    envelope["payload"] = payload.toBase64().toStdString();
    envelope["signature"] = signature.toBase64().toStdString();

    // The envelope is captured by value because the handler runs long after this function has
    // returned.
    server.route(QStringLiteral("GET"), QStringLiteral("/endpoints.json"),
                 [envelope](const ApiRequest &) { return ApiReply::ok(envelope); });
    return true;
}

} // namespace orlix::devbackend
