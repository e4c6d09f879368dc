/*
 * Implements the user repository with methods that do nothing but report an unscripted call, so a
 * test's fake derives from it and overrides just what it expects. Methods that return a
 * QCoro::Task go through the coroutine helper, the plain getters through unscriptedValue. Either
 * way the test fails with the method's name, and the caller gets a failed RemoteResult or an empty
 * value and can run on. No state is kept, so a save is not visible to the matching getter.
 */
#pragma once

#include "domain/repositories/user_repository.h"
#include "shared/json/json.h"
#include "support/fakes/unscripted.h"

namespace orlix::test {

// Every call fails the test unless the test's fake overrides it.
class BaseUserRepository : public UserRepository {
public:
    // The awaited value is bool{}, so false; a fake that needs true has to override this.
    QCoro::Task<bool> saveKillSwitch(bool) override { return unscripted<bool>("UserRepository::saveKillSwitch"); }
    QCoro::Task<bool> saveAutoConnect(bool) override { return unscripted<bool>("UserRepository::saveAutoConnect"); }
    QCoro::Task<bool> saveLastSelected(bool) override { return unscripted<bool>("UserRepository::saveLastSelected"); }
    QCoro::Task<bool> saveRecommended(bool) override { return unscripted<bool>("UserRepository::saveRecommended"); }
    // The compiler checks the signature against the interface through override, but nothing checks
    // the text of the literal, so a rename has to change both.
    QCoro::Task<bool> saveLastSelectedServer(ServerModel) override
    {
        return unscripted<bool>("UserRepository::saveLastSelectedServer");
    }
    QCoro::Task<bool> saveLastConnectedServer(ServerModel) override
    {
        return unscripted<bool>("UserRepository::saveLastConnectedServer");
    }
    // Not a coroutine, so it calls unscriptedValue itself and false comes back at once.
    bool getKillSwitch() override { return unscriptedValue<bool>("UserRepository::getKillSwitch"); }
    bool getAutoConnect() override { return unscriptedValue<bool>("UserRepository::getAutoConnect"); }
    bool getLastSelected() override { return unscriptedValue<bool>("UserRepository::getLastSelected"); }
    bool getRecommended() override { return unscriptedValue<bool>("UserRepository::getRecommended"); }
    // T is the whole optional, so T{} is an empty one and no ServerModel is built.
    std::optional<ServerModel> getLastSelectedServer() override
    {
        return unscriptedValue<std::optional<ServerModel>>("UserRepository::getLastSelectedServer");
    }
    std::optional<ServerModel> getLastConnectedServer() override
    {
        return unscriptedValue<std::optional<ServerModel>>("UserRepository::getLastConnectedServer");
    }
    // T matches kIsRemoteResult here, so the answer is an error of kind unknown and no
    // UserDetailModel has to be constructed.
    QCoro::Task<RemoteResult<UserDetailModel>> fetchUser() override
    {
        return unscripted<RemoteResult<UserDetailModel>>("UserRepository::fetchUser");
    }
    QCoro::Task<RemoteResult<UserPlanModel>> fetchActiveUserPlan() override
    {
        return unscripted<RemoteResult<UserPlanModel>>("UserRepository::fetchActiveUserPlan");
    }
    // The helper avoids T{} for this type: a default-built std::expected holds a value, so the
    // caller would see a successful answer of false.
    QCoro::Task<RemoteResult<bool>> changePassword(qint64, QString, QString) override
    {
        return unscripted<RemoteResult<bool>>("UserRepository::changePassword");
    }
    QCoro::Task<RemoteResult<bool>> deleteAccount() override
    {
        return unscripted<RemoteResult<bool>>("UserRepository::deleteAccount");
    }
    QCoro::Task<RemoteResult<bool>> registerPushDevice(QString, QString, qint64) override
    {
        return unscripted<RemoteResult<bool>>("UserRepository::registerPushDevice");
    }
    QCoro::Task<RemoteResult<bool>> deletePushDevice(QString) override
    {
        return unscripted<RemoteResult<bool>>("UserRepository::deletePushDevice");
    }
    QCoro::Task<RemoteResult<PersonalInfoModel>> fetchPersonalInfo() override
    {
        return unscripted<RemoteResult<PersonalInfoModel>>("UserRepository::fetchPersonalInfo");
    }
    QCoro::Task<RemoteResult<TrafficQuotaModel>> fetchTrafficQuota() override
    {
        return unscripted<RemoteResult<TrafficQuotaModel>>("UserRepository::fetchTrafficQuota");
    }
    // The template argument has to equal the type inside the task, because unscripted<T> returns
    // QCoro::Task<T>.
    QCoro::Task<RemoteResult<PaginationModel<ConnectionHistoryModel>>>
    fetchConnectionHistory(ConnectionHistoryQueryModel) override
    {
        return unscripted<RemoteResult<PaginationModel<ConnectionHistoryModel>>>(
            "UserRepository::fetchConnectionHistory");
    }
    // An error, not an empty list, so the caller cannot mistake the unscripted call for an account
    // without sessions.
    QCoro::Task<RemoteResult<QList<DeviceSessionModel>>> fetchDeviceSessions() override
    {
        return unscripted<RemoteResult<QList<DeviceSessionModel>>>("UserRepository::fetchDeviceSessions");
    }
    QCoro::Task<RemoteResult<bool>> deleteDeviceSession(qint64) override
    {
        return unscripted<RemoteResult<bool>>("UserRepository::deleteDeviceSession");
    }
    QCoro::Task<RemoteResult<bool>> deleteOtherDeviceSessions() override
    {
        return unscripted<RemoteResult<bool>>("UserRepository::deleteOtherDeviceSessions");
    }
    // The query is left unnamed because it is ignored; the failure message shows the method but
    // not the arguments.
    QCoro::Task<RemoteResult<PaginationModel<InviteUserModel>>> fetchInviteUserList(Json) override
    {
        return unscripted<RemoteResult<PaginationModel<InviteUserModel>>>("UserRepository::fetchInviteUserList");
    }
    QCoro::Task<RemoteResult<PaginationModel<CouponModel>>> fetchCouponsList(Json) override
    {
        return unscripted<RemoteResult<PaginationModel<CouponModel>>>("UserRepository::fetchCouponsList");
    }
    QCoro::Task<RemoteResult<bool>> setCoupon(Json) override
    {
        return unscripted<RemoteResult<bool>>("UserRepository::setCoupon");
    }
    QCoro::Task<RemoteResult<PaginationModel<TicketModel>>> fetchTickets(Json) override
    {
        return unscripted<RemoteResult<PaginationModel<TicketModel>>>("UserRepository::fetchTickets");
    }
    QCoro::Task<RemoteResult<TicketModel>> fetchTicketDetail(qint64) override
    {
        return unscripted<RemoteResult<TicketModel>>("UserRepository::fetchTicketDetail");
    }
    QCoro::Task<RemoteResult<bool>> createTicket(Json) override
    {
        return unscripted<RemoteResult<bool>>("UserRepository::createTicket");
    }
    QCoro::Task<RemoteResult<PaginationModel<MessageModel>>> fetchTicketMessages(Json) override
    {
        return unscripted<RemoteResult<PaginationModel<MessageModel>>>("UserRepository::fetchTicketMessages");
    }
    // Close in name to createTicket; the literal is what tells the two apart in a failed test's
    // output.
    QCoro::Task<RemoteResult<bool>> createMessageTicket(Json) override
    {
        return unscripted<RemoteResult<bool>>("UserRepository::createMessageTicket");
    }
};

} // namespace orlix::test
