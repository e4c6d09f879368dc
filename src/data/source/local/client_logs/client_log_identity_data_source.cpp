/*
 * Turns one keychain item into an Identity and back. What is read is checked before it is handed
 * out, so a caller gets a non-empty device id and a seq from 0 up. Nothing is cached between
 * calls, and a save replaces both fields without comparing them with what is stored.
 */
#include "data/source/local/client_logs/client_log_identity_data_source.h"

#include "data/source/local/client_logs/client_log_box.h"
#include "platform/api/keychain.h"
#include "shared/exceptions/error_categories.h"
#include "shared/json/json.h"

#include <QCoroFuture>

namespace orlix {

namespace {

[[noreturn]] void invalidIdentity()
{
    throw FormatError(QStringLiteral("Invalid client log identity"));
}

} // namespace

ClientLogIdentityDataSource::ClientLogIdentityDataSource(std::shared_ptr<platform::Keychain> keychain)
    : keychain_(std::move(keychain))
{
}

QCoro::Task<std::optional<ClientLogIdentityDataSource::Identity>> ClientLogIdentityDataSource::read()
{
    // The local copy keeps the keychain alive while the coroutine is suspended, even if this
    // object is destroyed meanwhile.
    auto keychain = keychain_;
    const platform::KeychainResult stored = co_await keychain->read(QString::fromLatin1(kKeychainItem));
    // Tested before ok(), so an absent item lets the caller make a new identity instead of
    // failing.
    if (stored.notFound())
        co_return std::nullopt;
    if (!stored.ok())
        throw ClientLogStorageError(QStringLiteral("Keychain unavailable: ") + stored.errorMessage);
    if (stored.data.size() > kMaxItemBytes)
        invalidIdentity();
    Json json;
    try {
        json = Json::parse(stored.data.toStdString());
    } catch (const Json::exception &error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
    if (!json.is_object())
        invalidIdentity();
    const auto deviceId = json.find("device_id");
    if (deviceId == json.end() || !deviceId->is_string() || deviceId->get_ref<const std::string &>().empty())
        invalidIdentity();
    const auto seq = json.find("seq");
    // The parser holds non-negative integers as unsigned, so only signed ones need the sign test;
    // 0 passes, 3.0 does not.
    if (seq == json.end() || !seq->is_number_integer() || (seq->is_number_unsigned() ? false : seq->get<qint64>() < 0))
        invalidIdentity();
    // 9223372036854775808 would turn negative in the qint64 conversion below.
    if (seq->is_number_unsigned() && seq->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        invalidIdentity();
    co_return Identity{jsonString(*deviceId), seq->get<qint64>()};
}

QCoro::Task<> ClientLogIdentityDataSource::save(QString deviceId, qint64 seq)
{
    auto keychain = keychain_;
    Json json = Json::object();
    json["device_id"] = toJson(deviceId);
    json["seq"] = seq;
    const QByteArray text = jsonText(json).toUtf8();
    const platform::KeychainResult written = co_await keychain->write(QString::fromLatin1(kKeychainItem), text);
    // Throwing here stops reserveUpTo before it raises reservedUpTo, so no unsaved number is used.
    if (!written.ok())
        throw ClientLogStorageError(QStringLiteral("Keychain did not keep the client log identity: ") +
                                    written.errorMessage);
}

} // namespace orlix
