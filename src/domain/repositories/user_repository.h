#pragma once

#include "domain/entity/connection_history_model.h"
#include "domain/entity/device_session_model.h"
#include "domain/entity/invite_model.h"
#include "domain/entity/pagination_model.h"
#include "domain/entity/personal_info_model.h"
#include "domain/entity/server_model.h"
#include "domain/entity/support_model.h"
#include "domain/entity/user_detail_model.h"
#include "domain/entity/user_plan_model.h"
#include "shared/json/json_fwd.h"
#include "shared/record/remote_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace orlix {

// The account and support area, and the VPN settings kept on this device.
class UserRepository {
public:
    virtual ~UserRepository() = default;

    // VPN settings. Writes answer whether the store kept the value; reads are
    // immediate and never fail.
    virtual QCoro::Task<bool> saveKillSwitch(bool on) = 0;
    virtual QCoro::Task<bool> saveAutoConnect(bool on) = 0;
    virtual QCoro::Task<bool> saveLastSelected(bool on) = 0;
    virtual QCoro::Task<bool> saveRecommended(bool on) = 0;
    virtual QCoro::Task<bool> saveLastSelectedServer(ServerModel server) = 0;
    virtual QCoro::Task<bool> saveLastConnectedServer(ServerModel server) = 0;
    virtual bool getKillSwitch() = 0;
    virtual bool getAutoConnect() = 0;
    virtual bool getLastSelected() = 0;
    virtual bool getRecommended() = 0; // true until set
    // Nothing when none is stored or the stored one cannot be read.
    virtual std::optional<ServerModel> getLastSelectedServer() = 0;
    virtual std::optional<ServerModel> getLastConnectedServer() = 0;

    // The backend's user area. Each gives the value or the RemoteException
    // of the failed request. Query and body maps (JSON objects) go out
    // unchanged, in their order.
    virtual QCoro::Task<RemoteResult<UserDetailModel>> fetchUser() = 0;
    virtual QCoro::Task<RemoteResult<UserPlanModel>> fetchActiveUserPlan() = 0;
    // Removes the legacy saved password once the backend took the new one.
    virtual QCoro::Task<RemoteResult<bool>> changePassword(qint64 accountId, QString password, QString oldPassword) = 0;
    // Whether the backend sent the confirmation mail.
    virtual QCoro::Task<RemoteResult<bool>> deleteAccount() = 0;
    virtual QCoro::Task<RemoteResult<bool>> registerPushDevice(QString token, QString appVersion,
                                                               qint64 languageId) = 0;
    virtual QCoro::Task<RemoteResult<bool>> deletePushDevice(QString token) = 0;
    virtual QCoro::Task<RemoteResult<PersonalInfoModel>> fetchPersonalInfo() = 0;
    virtual QCoro::Task<RemoteResult<TrafficQuotaModel>> fetchTrafficQuota() = 0;
    virtual QCoro::Task<RemoteResult<PaginationModel<ConnectionHistoryModel>>>
    fetchConnectionHistory(ConnectionHistoryQueryModel query) = 0;
    virtual QCoro::Task<RemoteResult<QList<DeviceSessionModel>>> fetchDeviceSessions() = 0;
    virtual QCoro::Task<RemoteResult<bool>> deleteDeviceSession(qint64 id) = 0;
    virtual QCoro::Task<RemoteResult<bool>> deleteOtherDeviceSessions() = 0;
    virtual QCoro::Task<RemoteResult<PaginationModel<InviteUserModel>>> fetchInviteUserList(Json queryParameters) = 0;
    virtual QCoro::Task<RemoteResult<PaginationModel<CouponModel>>> fetchCouponsList(Json queryParameters) = 0;
    virtual QCoro::Task<RemoteResult<bool>> setCoupon(Json body) = 0;
    virtual QCoro::Task<RemoteResult<PaginationModel<TicketModel>>> fetchTickets(Json queryParameters) = 0;
    virtual QCoro::Task<RemoteResult<TicketModel>> fetchTicketDetail(qint64 id) = 0;
    virtual QCoro::Task<RemoteResult<bool>> createTicket(Json body) = 0;
    virtual QCoro::Task<RemoteResult<PaginationModel<MessageModel>>> fetchTicketMessages(Json queryParameters) = 0;
    virtual QCoro::Task<RemoteResult<bool>> createMessageTicket(Json body) = 0;
};

} // namespace orlix
