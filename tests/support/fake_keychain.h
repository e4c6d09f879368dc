#pragma once

#include "platform/api/keychain.h"

#include <QHash>
#include <QStringList>

namespace orlix::test {

// An in-memory keychain. `failing` makes every call answer a failure, as a
// locked or absent Secret Service would.
class FakeKeychain final : public platform::Keychain {
public:
    QFuture<platform::KeychainResult> read(const QString &key) override;
    QFuture<platform::KeychainResult> write(const QString &key, const QByteArray &secret) override;
    QFuture<platform::KeychainResult> remove(const QString &key) override;

    QHash<QString, QByteArray> entries;
    bool failing = false;
    bool failWrites = false;
    QStringList calls; // "read:key", "write:key", "remove:key"
};

} // namespace orlix::test
