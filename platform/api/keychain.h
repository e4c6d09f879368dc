#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace orlix::platform {

// What a keychain call came back with. "Not found" is an answer; "failed"
// (locked, no secret service, bus error) is not, and callers must not treat
// it as an empty keychain.
struct KeychainResult {
    enum class Status { ok, notFound, failed };

    Status status = Status::failed;
    QByteArray data;      // the secret, for a successful read
    QString errorMessage; // for a failure

    bool ok() const { return status == Status::ok; }
    bool notFound() const { return status == Status::notFound; }
    bool failed() const { return status == Status::failed; }

    static KeychainResult success(QByteArray data = {}) { return {Status::ok, std::move(data), {}}; }
    static KeychainResult missing() { return {Status::notFound, {}, {}}; }
    static KeychainResult failure(QString message) { return {Status::failed, {}, std::move(message)}; }
};

// The system keychain: secrets stored under a key, for the current user.
class Keychain {
public:
    static constexpr const char *kPluginId = "orlix.keychain";

    virtual ~Keychain() = default;
    virtual QFuture<KeychainResult> read(const QString &key) = 0;
    virtual QFuture<KeychainResult> write(const QString &key, const QByteArray &secret) = 0;
    // Removing a missing entry answers notFound, not failed.
    virtual QFuture<KeychainResult> remove(const QString &key) = 0;
};

} // namespace orlix::platform
