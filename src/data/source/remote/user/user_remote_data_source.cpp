/*
 * Runs the user area's backend calls and returns each outcome as a RemoteResult holding a value or
 * an error. Calls whose reply needs mapping go through a private coroutine that awaits the API
 * service and then maps, while calls that already give a bool are handed to remoteResultOf as they
 * are. In both cases a failure travels as an exception inside the task until remoteResultOf
 * catches it. The preference store is touched only by the password change.
 */
#include "data/source/remote/user/user_remote_data_source.h"

#include "data/mapper/account_data_mappers.h"
#include "data/mapper/connection_history_data_mapper.h"
#include "data/mapper/pagination_mapper.h"
#include "data/mapper/user_detail_data_mapper.h"
#include "data/mapper/user_plan_data_mapper.h"
#include "data/preference/app_preferences.h"
#include "data/source/remote/remote_call.h"
#include "data/source/remote/user/user_api_service.h"
#include "shared/json/json.h"

namespace orlix {

UserRemoteDataSource::UserRemoteDataSource(std::shared_ptr<UserApiService> api,
                                           std::shared_ptr<AppPreferences> preferences)
    : api_(std::move(api)), preferences_(std::move(preferences))
{
}

QCoro::Task<RemoteResult<UserDetailModel>> UserRemoteDataSource::fetchUser()
{
    // An exception inside user(), from the request or the mapper, is kept in its task and comes
    // out at the await in remoteResultOf, not at this call.
    co_return co_await remoteResultOf(user());
}

QCoro::Task<RemoteResult<UserPlanModel>> UserRemoteDataSource::fetchActiveUserPlan()
{
    co_return co_await remoteResultOf(activePlan());
}

QCoro::Task<RemoteResult<bool>> UserRemoteDataSource::changePassword(qint64 accountId, QString password,
                                                                     QString oldPassword)
{
    // Goes through passwordChange rather than straight to the service, because success here
    // includes a second, local step.
    co_return co_await remoteResultOf(passwordChange(accountId, std::move(password), std::move(oldPassword)));
}

QCoro::Task<RemoteResult<bool>> UserRemoteDataSource::deleteAccount()
{
    // The bool is the confirmation flag, so a result holding false is still a successful call;
    // check for an error and for the value separately.
    co_return co_await remoteResultOf(api_->removeUser());
}

QCoro::Task<RemoteResult<bool>> UserRemoteDataSource::registerPushDevice(QString token, QString appVersion,
                                                                         qint64 languageId)
{
    co_return co_await remoteResultOf(api_->registerPushDevice(std::move(token), std::move(appVersion), languageId));
}

QCoro::Task<RemoteResult<bool>> UserRemoteDataSource::deletePushDevice(QString token)
{
    co_return co_await remoteResultOf(api_->deletePushDevice(std::move(token)));
}

QCoro::Task<RemoteResult<PersonalInfoModel>> UserRemoteDataSource::fetchPersonalInfo()
{
    co_return co_await remoteResultOf(personalInfo());
}

QCoro::Task<RemoteResult<TrafficQuotaModel>> UserRemoteDataSource::fetchTrafficQuota()
{
    co_return co_await remoteResultOf(trafficQuota());
}

QCoro::Task<RemoteResult<PaginationModel<ConnectionHistoryModel>>>
UserRemoteDataSource::fetchConnectionHistory(ConnectionHistoryQueryData query)
{
    // By-value coroutine parameters live in the coroutine frame, so the query moved from layer to
    // layer stays valid while the request is suspended.
    co_return co_await remoteResultOf(history(std::move(query)));
}

QCoro::Task<RemoteResult<QList<DeviceSessionModel>>> UserRemoteDataSource::fetchDeviceSessions()
{
    co_return co_await remoteResultOf(sessions());
}

QCoro::Task<RemoteResult<bool>> UserRemoteDataSource::deleteDeviceSession(qint64 id)
{
    // Unlike the bulk delete below, this can succeed with false, when the backend answers with
    // that boolean.
    co_return co_await remoteResultOf(api_->deleteDeviceSession(id));
}

QCoro::Task<RemoteResult<bool>> UserRemoteDataSource::deleteOtherDeviceSessions()
{
    co_return co_await remoteResultOf(api_->deleteOtherDeviceSessions());
}

QCoro::Task<RemoteResult<PaginationModel<InviteUserModel>>>
UserRemoteDataSource::fetchInviteUserList(Json queryParameters)
{
    co_return co_await remoteResultOf(invitees(std::move(queryParameters)));
}

QCoro::Task<RemoteResult<PaginationModel<CouponModel>>> UserRemoteDataSource::fetchCouponsList(Json queryParameters)
{
    co_return co_await remoteResultOf(coupons(std::move(queryParameters)));
}

QCoro::Task<RemoteResult<bool>> UserRemoteDataSource::setCoupon(Json body)
{
    // A body that isn't a JSON object also ends up as an error value here, since the ArgumentError
    // is thrown inside the service's task.
    co_return co_await remoteResultOf(api_->setCoupon(std::move(body)));
}

QCoro::Task<RemoteResult<PaginationModel<TicketModel>>> UserRemoteDataSource::fetchTickets(Json queryParameters)
{
    co_return co_await remoteResultOf(tickets(std::move(queryParameters)));
}

QCoro::Task<RemoteResult<TicketModel>> UserRemoteDataSource::fetchTicketDetail(qint64 id)
{
    co_return co_await remoteResultOf(ticket(id));
}

QCoro::Task<RemoteResult<bool>> UserRemoteDataSource::createTicket(Json body)
{
    co_return co_await remoteResultOf(api_->createTicket(std::move(body)));
}

QCoro::Task<RemoteResult<PaginationModel<MessageModel>>> UserRemoteDataSource::fetchTicketMessages(Json queryParameters)
{
    co_return co_await remoteResultOf(messages(std::move(queryParameters)));
}

QCoro::Task<RemoteResult<bool>> UserRemoteDataSource::createMessageTicket(Json body)
{
    // An object reply that cannot be read as a submitted message still gives true; the service
    // logs it, so callers are not led to send twice.
    co_return co_await remoteResultOf(api_->createMessageTicket(std::move(body)));
}

QCoro::Task<UserDetailModel> UserRemoteDataSource::user()
{
    const UserDetailData account = co_await api_->fetchUser();
    co_return UserDetailDataMapper::toModel(account);
}

QCoro::Task<UserPlanModel> UserRemoteDataSource::activePlan()
{
    const UserPlanData plan = co_await api_->fetchActiveUserPlan();
    co_return UserPlanDataMapper::toModel(plan);
}

QCoro::Task<bool> UserRemoteDataSource::passwordChange(qint64 accountId, QString password, QString oldPassword)
{
    // The reply is dropped, because returning without an exception is the sign of success. A
    // refusal throws here and skips the removal below.
    co_await api_->changePassword(accountId, std::move(password), std::move(oldPassword));
    // Only after the backend took the new password: the old one, kept by
    // earlier versions, must not outlive it.
    co_await preferences_->removeSavedPassword();
    // Reached only when both awaits returned normally, so this method never gives false.
    co_return true;
}

QCoro::Task<PersonalInfoModel> UserRemoteDataSource::personalInfo()
{
    const PersonalInfoData info = co_await api_->fetchPersonalInfo();
    co_return PersonalInfoDataMapper::toModel(info);
}

QCoro::Task<TrafficQuotaModel> UserRemoteDataSource::trafficQuota()
{
    const TrafficQuotaData quota = co_await api_->fetchTrafficQuota();
    co_return TrafficQuotaDataMapper::toModel(quota);
}

QCoro::Task<PaginationModel<ConnectionHistoryModel>> UserRemoteDataSource::history(ConnectionHistoryQueryData query)
{
    const auto reply = co_await api_->fetchConnectionHistory(std::move(query));
    co_return paginationOf(reply, &ConnectionHistoryDataMapper::toModel);
}

QCoro::Task<QList<DeviceSessionModel>> UserRemoteDataSource::sessions()
{
    // Only the items are used. Sessions are returned as a plain list, so paginationOf has no part
    // here; a reply without items gives an empty list and still counts as success.
    const auto reply = co_await api_->fetchDeviceSessions();
    QList<DeviceSessionModel> list;
    list.reserve(reply.items.size());
    // One item whose mapping throws fails the whole list; no partial result is returned.
    for (const DeviceSessionData &session : reply.items)
        list.append(DeviceSessionDataMapper::toModel(session));
    co_return list;
}

QCoro::Task<PaginationModel<InviteUserModel>> UserRemoteDataSource::invitees(Json queryParameters)
{
    const auto reply = co_await api_->fetchInviteUserList(std::move(queryParameters));
    co_return paginationOf(reply, &InviteUserDataMapper::toModel);
}

QCoro::Task<PaginationModel<CouponModel>> UserRemoteDataSource::coupons(Json queryParameters)
{
    const auto reply = co_await api_->fetchCouponsList(std::move(queryParameters));
    co_return paginationOf(reply, &CouponDataMapper::toModel);
}

QCoro::Task<PaginationModel<TicketModel>> UserRemoteDataSource::tickets(Json queryParameters)
{
    const auto reply = co_await api_->fetchTickets(std::move(queryParameters));
    co_return paginationOf(reply, &TicketDataMapper::toModel);
}

// Uses the same mapper as the list in tickets(), so a ticket gets the same conversion from either
// call.
QCoro::Task<TicketModel> UserRemoteDataSource::ticket(qint64 id)
{
    const TicketData data = co_await api_->fetchTicketDetail(id);
    co_return TicketDataMapper::toModel(data);
}

QCoro::Task<PaginationModel<MessageModel>> UserRemoteDataSource::messages(Json queryParameters)
{
    // A rejected query map or a failed request throws from this await, before paginationOf runs,
    // so an error is never turned into an empty page.
    const auto reply = co_await api_->fetchTicketMessages(std::move(queryParameters));
    co_return paginationOf(reply, &MessageDataMapper::toModel);
}

} // namespace orlix
