#pragma once

#include "support/http/http_fixture.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace orlix::test {

// The scriptable fixture behind TLS, with a self-signed certificate made for
// this fixture alone (EC P-256, for 127.0.0.1 and localhost, valid from an
// hour ago for a day). A client that trusts only the system's authorities
// fails the handshake; one that trusts certificate() gets the scripted replies.
class TlsFixture : public HttpFixture {
public:
    TlsFixture();

    QSslCertificate certificate() const { return certificate_; }
    // The default client configuration with this fixture's certificate trusted
    // as well.
    QSslConfiguration trustingConfiguration() const;

private:
    struct Identity {
        QSslCertificate certificate;
        QSslKey key;
    };
    static Identity makeIdentity();
    explicit TlsFixture(Identity identity);

    QSslCertificate certificate_;
};

} // namespace orlix::test
