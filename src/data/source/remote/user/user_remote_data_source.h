#pragma once

#include "data/model/connection_history_data.h"
#include "domain/entity/connection_history_model.h"
#include "domain/entity/device_session_model.h"
#include "domain/entity/invite_model.h"
#include "domain/entity/pagination_model.h"
#include "domain/entity/personal_info_model.h"
#include "domain/entity/support_model.h"
#include "domain/entity/user_detail_model.h"
#include "domain/entity/user_plan_model.h"
#include "shared/json/json_fwd.h"
#include "shared/record/remote_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace orlix {

class AppPreferences;
class UserApiService;

// The user area's backend operations as entities. Every member gives its
// value or the RemoteException the call failed with; nothing escapes, an
// unreadable reply included (invalidResponse). Nothing is cached or merged:
// two calls make two requests.
class UserRemoteDataSource {
public:
    UserRemoteDataSource(std::shared_ptr<UserApiService> api, std::shared_ptr<AppPreferences> preferences);

    QCoro::Task<RemoteResult<UserDetailModel>> fetchUser();
    // The plan as received, whatever its type and state.
    QCoro::Task<RemoteResult<UserPlanModel>> fetchActiveUserPlan();
    // True once the backend accepted the change and the legacy saved
    // password is gone; a refused change leaves the preferences untouched.
    QCoro::Task<RemoteResult<bool>> changePassword(qint64 accountId, QString password, QString oldPassword);
    // Whether the backend sent a confirmation; nothing is removed locally.
    QCoro::Task<RemoteResult<bool>> deleteAccount();
    QCoro::Task<RemoteResult<bool>> registerPushDevice(QString token, QString appVersion, qint64 languageId);
    QCoro::Task<RemoteResult<bool>> deletePushDevice(QString token);

    QCoro::Task<RemoteResult<PersonalInfoModel>> fetchPersonalInfo();
    QCoro::Task<RemoteResult<TrafficQuotaModel>> fetchTrafficQuota();

    QCoro::Task<RemoteResult<PaginationModel<ConnectionHistoryModel>>>
    fetchConnectionHistory(ConnectionHistoryQueryData query);

    // In reply order; the reply's paging numbers are not used.
    QCoro::Task<RemoteResult<QList<DeviceSessionModel>>> fetchDeviceSessions();
    QCoro::Task<RemoteResult<bool>> deleteDeviceSession(qint64 id);
    QCoro::Task<RemoteResult<bool>> deleteOtherDeviceSessions();

    QCoro::Task<RemoteResult<PaginationModel<InviteUserModel>>> fetchInviteUserList(Json queryParameters);
    QCoro::Task<RemoteResult<PaginationModel<CouponModel>>> fetchCouponsList(Json queryParameters);
    QCoro::Task<RemoteResult<bool>> setCoupon(Json body);

    QCoro::Task<RemoteResult<PaginationModel<TicketModel>>> fetchTickets(Json queryParameters);
    QCoro::Task<RemoteResult<TicketModel>> fetchTicketDetail(qint64 id);
    QCoro::Task<RemoteResult<bool>> createTicket(Json body);
    QCoro::Task<RemoteResult<PaginationModel<MessageModel>>> fetchTicketMessages(Json queryParameters);
    QCoro::Task<RemoteResult<bool>> createMessageTicket(Json body);

private:
    QCoro::Task<UserDetailModel> user();
    QCoro::Task<UserPlanModel> activePlan();
    QCoro::Task<bool> passwordChange(qint64 accountId, QString password, QString oldPassword);
    QCoro::Task<PersonalInfoModel> personalInfo();
    QCoro::Task<TrafficQuotaModel> trafficQuota();
    QCoro::Task<PaginationModel<ConnectionHistoryModel>> history(ConnectionHistoryQueryData query);
    QCoro::Task<QList<DeviceSessionModel>> sessions();
    QCoro::Task<PaginationModel<InviteUserModel>> invitees(Json queryParameters);
    QCoro::Task<PaginationModel<CouponModel>> coupons(Json queryParameters);
    QCoro::Task<PaginationModel<TicketModel>> tickets(Json queryParameters);
    QCoro::Task<TicketModel> ticket(qint64 id);
    QCoro::Task<PaginationModel<MessageModel>> messages(Json queryParameters);

    std::shared_ptr<UserApiService> api_;
    std::shared_ptr<AppPreferences> preferences_;
};

} // namespace orlix
