#pragma once

#include "data/client/envelopes/response_envelopes.h"
#include "data/model/connection_history_data.h"
#include "data/model/device_session_data.h"
#include "data/model/invite_data.h"
#include "data/model/personal_info_data.h"
#include "data/model/support_data.h"
#include "data/model/user_detail_data.h"
#include "data/model/user_plan_data.h"
#include "shared/json/json.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace orlix {

class RestApiClient;

// The user area's backend calls, on UserAppServerApiClient. Each gives the
// decoded reply and throws the client's RemoteException. Query maps and body
// maps (JSON objects) go out unchanged, in their order; anything but an
// object (or null, for a query) throws ArgumentError before a request leaves.
class UserApiService {
public:
    // The push-device calls give up after this long, sending or receiving.
    static constexpr std::chrono::milliseconds kPushTimeout{5000};
    // The "embedded" query of the account request, byte for byte.
    static constexpr const char *kEmbeddedPlans = R"({"_last_plan":1,"_active_plans":1})";

    explicit UserApiService(std::shared_ptr<RestApiClient> client);

    // GET "/account/own" with "embedded" = kEmbeddedPlans.
    QCoro::Task<UserDetailData> fetchUser();
    // GET "/subscription/active"
    QCoro::Task<UserPlanData> fetchActiveUserPlan();
    // PATCH "/account/<id>" {"password", "old_password"}: the reply as it came.
    QCoro::Task<Json> changePassword(qint64 accountId, QString password, QString oldPassword);
    // DELETE "/user/remove": whether "confirmation_sent" is exactly true.
    QCoro::Task<bool> removeUser();
    // POST "/push/devices" {"token", "app_version", "language_id"}; true.
    QCoro::Task<bool> registerPushDevice(QString token, QString appVersion, qint64 languageId);
    // DELETE "/push/devices" {"token"}; true.
    QCoro::Task<bool> deletePushDevice(QString token);

    // GET "/user/info"
    QCoro::Task<PersonalInfoData> fetchPersonalInfo();
    // GET "/subscription/clients": the quota under "quota".
    QCoro::Task<TrafficQuotaData> fetchTrafficQuota();

    // GET "/user/connection_history" with the query's parameters.
    QCoro::Task<ItemArrayResponse<ConnectionHistoryData>> fetchConnectionHistory(ConnectionHistoryQueryData query);

    // GET "/user/sessions"
    QCoro::Task<ItemArrayResponse<DeviceSessionData>> fetchDeviceSessions();
    // DELETE "/user/sessions/<id>": true for an object reply, a JSON boolean
    // reply as it is; any other reply is unreadable.
    QCoro::Task<bool> deleteDeviceSession(qint64 id);
    // DELETE "/user/sessions"; true.
    QCoro::Task<bool> deleteOtherDeviceSessions();

    // GET "/lookup/invite"
    QCoro::Task<ItemArrayResponse<InviteUserData>> fetchInviteUserList(Json queryParameters);
    // GET "/promo"
    QCoro::Task<ItemArrayResponse<CouponData>> fetchCouponsList(Json queryParameters);
    // POST "/promo"; true for any successful reply.
    QCoro::Task<bool> setCoupon(Json body);

    // GET "/support"
    QCoro::Task<ItemArrayResponse<TicketData>> fetchTickets(Json queryParameters);
    // GET "/support/<id>"
    QCoro::Task<TicketData> fetchTicketDetail(qint64 id);
    // POST "/support"; true for any successful reply.
    QCoro::Task<bool> createTicket(Json body);
    // GET "/support_message"
    QCoro::Task<ItemArrayResponse<MessageData>> fetchTicketMessages(Json queryParameters);
    // POST "/support_message"; true. An object reply is read as
    // MessageSubmitData first, so a wrongly typed key fails the call.
    QCoro::Task<bool> createMessageTicket(Json body);

private:
    std::shared_ptr<RestApiClient> client_;
};

} // namespace orlix
