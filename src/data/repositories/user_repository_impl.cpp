/*
 * Serves the user area from two places. Account, session, coupon, ticket and push device requests
 * are handed to the remote source, whose task is returned directly. Settings are written to the
 * preference store through tasks but read back synchronously. The last selected and last connected
 * servers take a longer way: saveServer() turns the record into JSON text, and server() parses
 * that text again and treats whatever it cannot use as no server.
 */
#include "data/repositories/user_repository_impl.h"

#include "data/mapper/connection_history_data_mapper.h"
#include "data/preference/app_preferences.h"
#include "data/source/remote/user/user_remote_data_source.h"

namespace orlix {

UserRepositoryImpl::UserRepositoryImpl(std::shared_ptr<UserRemoteDataSource> remote,
                                       std::shared_ptr<AppPreferences> preferences)
    : remote_(std::move(remote)), preferences_(std::move(preferences))
{
}

QCoro::Task<RemoteResult<UserDetailModel>> UserRepositoryImpl::fetchUser()
{
    return remote_->fetchUser();
}

QCoro::Task<RemoteResult<UserPlanModel>> UserRepositoryImpl::fetchActiveUserPlan()
{
    return remote_->fetchActiveUserPlan();
}

QCoro::Task<RemoteResult<bool>> UserRepositoryImpl::changePassword(qint64 accountId, QString password,
                                                                   QString oldPassword)
{
    // The new password comes before the old one. Both are strings, so a swapped pair would still
    // compile.
    return remote_->changePassword(accountId, std::move(password), std::move(oldPassword));
}

QCoro::Task<RemoteResult<bool>> UserRepositoryImpl::deleteAccount()
{
    return remote_->deleteAccount();
}

QCoro::Task<RemoteResult<bool>> UserRepositoryImpl::registerPushDevice(QString token, QString appVersion,
                                                                       qint64 languageId)
{
    return remote_->registerPushDevice(std::move(token), std::move(appVersion), languageId);
}

QCoro::Task<RemoteResult<bool>> UserRepositoryImpl::deletePushDevice(QString token)
{
    return remote_->deletePushDevice(std::move(token));
}

QCoro::Task<RemoteResult<PersonalInfoModel>> UserRepositoryImpl::fetchPersonalInfo()
{
    return remote_->fetchPersonalInfo();
}

QCoro::Task<RemoteResult<TrafficQuotaModel>> UserRepositoryImpl::fetchTrafficQuota()
{
    return remote_->fetchTrafficQuota();
}

QCoro::Task<RemoteResult<PaginationModel<ConnectionHistoryModel>>>
UserRepositoryImpl::fetchConnectionHistory(ConnectionHistoryQueryModel query)
{
    // The conversion runs before the remote call and outside a coroutine, so an exception from the
    // mapper would leave this method directly instead of through the returned task.
    return remote_->fetchConnectionHistory(ConnectionHistoryQueryDataMapper::toData(query));
}

QCoro::Task<RemoteResult<QList<DeviceSessionModel>>> UserRepositoryImpl::fetchDeviceSessions()
{
    return remote_->fetchDeviceSessions();
}

QCoro::Task<RemoteResult<bool>> UserRepositoryImpl::deleteDeviceSession(qint64 id)
{
    return remote_->deleteDeviceSession(id);
}

QCoro::Task<RemoteResult<bool>> UserRepositoryImpl::deleteOtherDeviceSessions()
{
    return remote_->deleteOtherDeviceSessions();
}

QCoro::Task<RemoteResult<PaginationModel<InviteUserModel>>>
UserRepositoryImpl::fetchInviteUserList(Json queryParameters)
{
    return remote_->fetchInviteUserList(std::move(queryParameters));
}

QCoro::Task<RemoteResult<PaginationModel<CouponModel>>> UserRepositoryImpl::fetchCouponsList(Json queryParameters)
{
    return remote_->fetchCouponsList(std::move(queryParameters));
}

QCoro::Task<RemoteResult<bool>> UserRepositoryImpl::setCoupon(Json body)
{
    return remote_->setCoupon(std::move(body));
}

QCoro::Task<RemoteResult<PaginationModel<TicketModel>>> UserRepositoryImpl::fetchTickets(Json queryParameters)
{
    return remote_->fetchTickets(std::move(queryParameters));
}

QCoro::Task<RemoteResult<TicketModel>> UserRepositoryImpl::fetchTicketDetail(qint64 id)
{
    return remote_->fetchTicketDetail(id);
}

QCoro::Task<RemoteResult<bool>> UserRepositoryImpl::createTicket(Json body)
{
    return remote_->createTicket(std::move(body));
}

QCoro::Task<RemoteResult<PaginationModel<MessageModel>>> UserRepositoryImpl::fetchTicketMessages(Json queryParameters)
{
    return remote_->fetchTicketMessages(std::move(queryParameters));
}

QCoro::Task<RemoteResult<bool>> UserRepositoryImpl::createMessageTicket(Json body)
{
    return remote_->createMessageTicket(std::move(body));
}

QCoro::Task<bool> UserRepositoryImpl::saveKillSwitch(bool on)
{
    // The task carries the answer of saveBool() unchanged. The other three flags are saved in the
    // same way, each under its own key.
    return preferences_->saveBool(SettingsPrefKey::isKillSwitch, on);
}

QCoro::Task<bool> UserRepositoryImpl::saveAutoConnect(bool on)
{
    return preferences_->saveBool(SettingsPrefKey::isAutoConnect, on);
}

QCoro::Task<bool> UserRepositoryImpl::saveLastSelected(bool on)
{
    return preferences_->saveBool(SettingsPrefKey::isLastSelected, on);
}

QCoro::Task<bool> UserRepositoryImpl::saveRecommended(bool on)
{
    return preferences_->saveBool(SettingsPrefKey::isRecommended, on);
}

QCoro::Task<bool> UserRepositoryImpl::saveLastSelectedServer(ServerModel server)
{
    // The selected and the connected server have separate keys, so saving one leaves the other as
    // it was.
    return saveServer(SettingsPrefKey::lastSelectedServer, std::move(server));
}

QCoro::Task<bool> UserRepositoryImpl::saveLastConnectedServer(ServerModel server)
{
    return saveServer(SettingsPrefKey::lastConnectedServer, std::move(server));
}

bool UserRepositoryImpl::getKillSwitch()
{
    // Reading a setting needs no await, so callers can ask for it outside a coroutine.
    return preferences_->getBool(SettingsPrefKey::isKillSwitch);
}

bool UserRepositoryImpl::getAutoConnect()
{
    return preferences_->getBool(SettingsPrefKey::isAutoConnect);
}

bool UserRepositoryImpl::getLastSelected()
{
    return preferences_->getBool(SettingsPrefKey::isLastSelected);
}

bool UserRepositoryImpl::getRecommended()
{
    // Unlike the other three flags, this one passes true as its fallback, so it counts as on until
    // a value has been stored.
    return preferences_->getBool(SettingsPrefKey::isRecommended, true);
}

std::optional<ServerModel> UserRepositoryImpl::getLastSelectedServer()
{
    return server(SettingsPrefKey::lastSelectedServer);
}

std::optional<ServerModel> UserRepositoryImpl::getLastConnectedServer()
{
    return server(SettingsPrefKey::lastConnectedServer);
}

// Shared by the two server setters. Being a coroutine, it keeps the text in its own frame until
// the preference store has finished with it.
QCoro::Task<bool> UserRepositoryImpl::saveServer(SettingsPrefKey key, ServerModel server)
{
    const QString text = jsonText(server.toJson());
    co_return co_await preferences_->saveSettingsString(key, text);
}

// Reverses saveServer(). Three cases end in nullopt: no text under the key, text that is not a
// JSON object, and an object whose fields have the wrong types. Callers therefore cannot tell a
// server that was never saved from one that could not be read.
std::optional<ServerModel> UserRepositoryImpl::server(SettingsPrefKey key) const
{
    const QByteArray text = preferences_->getSettingsString(key).toUtf8();
    if (text.isEmpty())
        return std::nullopt;
    const auto stored = parseJson(text);
    // A valid JSON text such as a number or a list parses well but is no record, so the object
    // check comes before the fields are read.
    if (!stored || !stored->is_object())
        return std::nullopt;
    // Only TypeError is turned into an absent server; another kind of exception from fromJson()
    // reaches the caller.
    try {
        return ServerModel::fromJson(*stored);
    } catch (const TypeError &) {
        // A server this version cannot read is as good as none; the stored
        // text stays as it is.
        return std::nullopt;
    }
}

} // namespace orlix
