#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orlix {

namespace platform {
class Keychain;
}

// The device's client-log identity in the keychain item
// "client_log_identity_v1": {"device_id": text, "seq": highest reserved}.
class ClientLogIdentityDataSource {
public:
    static constexpr auto kKeychainItem = "client_log_identity_v1";
    // The item is a short JSON text; anything much larger is not one.
    static constexpr qsizetype kMaxItemBytes = 4096;

    struct Identity {
        QString deviceId;
        qint64 seq = 0;
        bool operator==(const Identity &) const = default;
    };

    explicit ClientLogIdentityDataSource(std::shared_ptr<platform::Keychain> keychain);

    // None when the keychain has no item. Throws FormatError "Invalid client
    // log identity" for an item that breaks the rules, ClientLogStorageError
    // when the keychain cannot be reached.
    QCoro::Task<std::optional<Identity>> read();
    // Throws ClientLogStorageError when the keychain does not keep it.
    QCoro::Task<> save(QString deviceId, qint64 seq);

private:
    std::shared_ptr<platform::Keychain> keychain_;
};

} // namespace orlix
