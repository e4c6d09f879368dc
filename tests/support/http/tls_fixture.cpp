/*
 * Makes a fresh EC key and a certificate signed with that same key through OpenSSL, carries both
 * into Qt as PEM text, and gives the HTTP fixture a QSslServer that presents them. The default
 * constructor makes the identity first and delegates, because the base class needs the configured
 * server while certificate_ needs the same certificate afterwards. A failing step throws
 * std::runtime_error, so no fixture exists half made. Clients get their trust from
 * trustingConfiguration(), which adds that certificate to the default authorities.
 */
#include "support/http/tls_fixture.h"

#include <QSslServer>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace orlix::test {

namespace {

// The free function is part of the type, so the deleter holds no state, and a result such as
// BIO_free's int is dropped.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T *p) const
    {
        Free(p);
    }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

// Reports the oldest queued OpenSSL error, usually the nearest to the cause, and clears the rest
// so they cannot turn up in a later message. With an empty queue the text ends at "failed".
[[noreturn]] void fail(const char *step)
{
    std::string message = std::string("TLS fixture: ") + step + " failed";
    if (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        message += ": ";
        message += text;
    }
    ERR_clear_error();
    throw std::runtime_error(message);
}

void check(bool ok, const char *step)
{
    if (!ok)
        fail(step);
}

// X509_add_ext stores a copy, so the extension made here is still freed on return; -1 appends it
// after the earlier ones.
void addExtension(X509 *certificate, X509V3_CTX *context, int nid, const char *value)
{
    ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, context, nid, value));
    check(extension != nullptr, "making a certificate extension");
    check(X509_add_ext(certificate, extension.get(), -1) == 1, "adding a certificate extension");
}

QByteArray pem(BIO *bio)
{
    // The pointer leads into the BIO's own buffer; QByteArray copies the bytes, so the result may
    // outlive the BIO.
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

} // namespace

TlsFixture::Identity TlsFixture::makeIdentity()
{
    PkeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "making the EC key");

    X509Ptr certificate(X509_new());
    check(certificate != nullptr, "X509_new");
    check(X509_set_version(certificate.get(), X509_VERSION_3) == 1, "setting the version");

    // Every certificate made here has the same issuer name, so the random serial is what tells two
    // fixtures' certificates apart.
    BnPtr serial(BN_new());
    check(serial && BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "making the serial");
    check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) != nullptr, "setting the serial");

    // From an hour back, so a clock a little behind the fixture's still accepts it.
    check(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60L * 60) != nullptr, "setting notBefore");
    // Counted from now, not from notBefore, so the whole validity span is 25 hours.
    check(X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24L * 60 * 60) != nullptr, "setting notAfter");
    check(X509_set_pubkey(certificate.get(), key.get()) == 1, "setting the public key");

    // The name belongs to the certificate: entries added to it change the certificate directly,
    // and it must not be freed here.
    X509_NAME *name = X509_get_subject_name(certificate.get());
    check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char *>("Orlix test fixture"), -1, -1, 0) == 1,
          "setting the organisation");
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                                     -1, 0) == 1,
          "setting the common name");
    // Copies the name, so it has to follow both entries; issuer equal to subject marks the
    // certificate as self-issued.
    check(X509_set_issuer_name(certificate.get(), name) == 1, "setting the issuer");

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    addExtension(certificate.get(), &context, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), &context, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(certificate.get(), &context, NID_ext_key_usage, "serverAuth");
    addExtension(certificate.get(), &context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // "hash" is computed from the subject's public key, so the key must already be set and the
    // context must name this certificate.
    addExtension(certificate.get(), &context, NID_subject_key_identifier, "hash");
    // Signed last, since the signature covers the fields and extensions above. Success returns the
    // signature's size, hence > 0 and not == 1.
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signing the certificate");

    BioPtr certificatePem(BIO_new(BIO_s_mem()));
    check(certificatePem && PEM_write_bio_X509(certificatePem.get(), certificate.get()) == 1,
          "writing the certificate");
    BioPtr keyPem(BIO_new(BIO_s_mem()));
    check(keyPem && PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "writing the key");

    Identity identity{QSslCertificate(pem(certificatePem.get()), QSsl::Pem),
                      QSslKey(pem(keyPem.get()), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey)};
    // Qt's constructors report unreadable PEM through a null object, not an exception.
    if (identity.certificate.isNull() || identity.key.isNull())
        throw std::runtime_error("TLS fixture: Qt did not accept the made certificate or key");
    return identity;
}

namespace {

std::unique_ptr<QTcpServer> makeServer(const QSslCertificate &certificate, const QSslKey &key)
{
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // The server asks clients for no certificate; this does not affect how a client checks the
    // server.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    return server;
}

} // namespace

TlsFixture::TlsFixture() : TlsFixture(makeIdentity()) {}

TlsFixture::TlsFixture(Identity identity)
    : HttpFixture(makeServer(identity.certificate, identity.key), QStringLiteral("https")),
      certificate_(identity.certificate)
{
}

QSslConfiguration TlsFixture::trustingConfiguration() const
{
    // A copy, so the process-wide default stays as it was.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate_);
    return configuration;
}

} // namespace orlix::test
