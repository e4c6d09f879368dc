/*
 * Ends the VPN session at the backend and turns one particular failure, the answer that nothing
 * was connected, into success. Other failures reach the caller unchanged.
 */
#include "domain/use_cases/vpn/vpn_use_cases.h"

#include "shared/json/json.h"

namespace orlix {

SetVpnDisconnectUseCase::SetVpnDisconnectUseCase(std::shared_ptr<VPNRepository> repository)
    : repository_(std::move(repository))
{
}

bool SetVpnDisconnectUseCase::isNotConnectedAnswer(const RemoteException &failure)
{
    // A 400 alone is not enough: the message key below must match as well, or the failure stands.
    if (failure.kind() != RemoteExceptionKind::serverDefined || failure.httpErrorCode() != 400)
        return false;
    const Json messages = failure.generalMessages();
    if (!messages.is_object())
        return false;
    const auto message = messages.find("message");
    // is_string must come before get_ref, which throws when the value has another type.
    return message != messages.end() && message->is_string() &&
           message->get_ref<const std::string &>() == "error.vpn.not_connected";
}

QCoro::Task<RemoteResult<bool>> SetVpnDisconnectUseCase::execute()
{
    RemoteResult<bool> result = co_await repository_->setVpnDisconnect();
    if (!result && isNotConnectedAnswer(result.error()))
        co_return RemoteResult<bool>(true);
    co_return result;
}

} // namespace orlix
