/*
 * Declares the user repository, which joins the backend's user area and the locally stored VPN
 * settings behind one domain interface. Backend calls come back as tasks with a RemoteResult,
 * setting changes as tasks with a plain bool, and setting reads as immediate values. The object
 * itself caches nothing, so a read reflects what the preference store holds at that moment.
 */
#pragma once

#include "domain/entity/settings_pref_key.h"
#include "domain/repositories/user_repository.h"

#include <memory>

namespace orlix {

// Naming the two classes is enough here, since the header only holds shared pointers to them;
// their full headers are needed in the source file.
class AppPreferences;
class UserRemoteDataSource;

// The backend's user area goes to the remote data source (the history query
// converted on the way). The VPN settings go straight to the preference
// store, under the names of the SettingsPrefKey values; a server is kept as
// the JSON text of its record.
class UserRepositoryImpl final : public UserRepository {
public:
    UserRepositoryImpl(std::shared_ptr<UserRemoteDataSource> remote, std::shared_ptr<AppPreferences> preferences);

    QCoro::Task<bool> saveKillSwitch(bool on) override;
    QCoro::Task<bool> saveAutoConnect(bool on) override;
    QCoro::Task<bool> saveLastSelected(bool on) override;
    QCoro::Task<bool> saveRecommended(bool on) override;
    // The server is taken by value, so the caller's copy may change or go away while the save is
    // still running.
    QCoro::Task<bool> saveLastSelectedServer(ServerModel server) override;
    QCoro::Task<bool> saveLastConnectedServer(ServerModel server) override;
    bool getKillSwitch() override;
    bool getAutoConnect() override;
    bool getLastSelected() override;
    bool getRecommended() override;
    // Empty when no server is stored and also when the stored text cannot be turned back into one,
    // so callers need a path without a server.
    std::optional<ServerModel> getLastSelectedServer() override;
    std::optional<ServerModel> getLastConnectedServer() override;

    QCoro::Task<RemoteResult<UserDetailModel>> fetchUser() override;
    QCoro::Task<RemoteResult<UserPlanModel>> fetchActiveUserPlan() override;
    QCoro::Task<RemoteResult<bool>> changePassword(qint64 accountId, QString password, QString oldPassword) override;
    QCoro::Task<RemoteResult<bool>> deleteAccount() override;
    QCoro::Task<RemoteResult<bool>> registerPushDevice(QString token, QString appVersion, qint64 languageId) override;
    QCoro::Task<RemoteResult<bool>> deletePushDevice(QString token) override;
    QCoro::Task<RemoteResult<PersonalInfoModel>> fetchPersonalInfo() override;
    QCoro::Task<RemoteResult<TrafficQuotaModel>> fetchTrafficQuota() override;
    QCoro::Task<RemoteResult<PaginationModel<ConnectionHistoryModel>>>
    fetchConnectionHistory(ConnectionHistoryQueryModel query) override;
    QCoro::Task<RemoteResult<QList<DeviceSessionModel>>> fetchDeviceSessions() override;
    QCoro::Task<RemoteResult<bool>> deleteDeviceSession(qint64 id) override;
    QCoro::Task<RemoteResult<bool>> deleteOtherDeviceSessions() override;
    QCoro::Task<RemoteResult<PaginationModel<InviteUserModel>>> fetchInviteUserList(Json queryParameters) override;
    QCoro::Task<RemoteResult<PaginationModel<CouponModel>>> fetchCouponsList(Json queryParameters) override;
    QCoro::Task<RemoteResult<bool>> setCoupon(Json body) override;
    QCoro::Task<RemoteResult<PaginationModel<TicketModel>>> fetchTickets(Json queryParameters) override;
    QCoro::Task<RemoteResult<TicketModel>> fetchTicketDetail(qint64 id) override;
    QCoro::Task<RemoteResult<bool>> createTicket(Json body) override;
    QCoro::Task<RemoteResult<PaginationModel<MessageModel>>> fetchTicketMessages(Json queryParameters) override;
    QCoro::Task<RemoteResult<bool>> createMessageTicket(Json body) override;

private:
    // saveServer() and server() have to agree on the text format: a change to one without the
    // other makes stored servers read as absent.
    QCoro::Task<bool> saveServer(SettingsPrefKey key, ServerModel server);
    // Const and synchronous: it never repairs or deletes text it cannot read.
    std::optional<ServerModel> server(SettingsPrefKey key) const;

    std::shared_ptr<UserRemoteDataSource> remote_;
    // Used without a check by the setting methods, as remote_ is by the backend methods, so both
    // pointers must be set at construction.
    std::shared_ptr<AppPreferences> preferences_;
};

} // namespace orlix
