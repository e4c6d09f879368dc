#pragma once

#include "platform/api/keychain.h"

namespace orlix::platform {

// The user's keychain through the desktop Secret Service (D-Bus). There is no
// plain-file fallback: a secret that cannot go to the keychain goes nowhere.
class SecretServiceKeychain final : public Keychain {
public:
    explicit SecretServiceKeychain(QString service = QStringLiteral("OrlixVPN"));

    QFuture<KeychainResult> read(const QString &key) override;
    QFuture<KeychainResult> write(const QString &key, const QByteArray &secret) override;
    QFuture<KeychainResult> remove(const QString &key) override;

private:
    QString service_;
};

} // namespace orlix::platform
