/*
 * Connects the referral screen to the referral service: the constructor binds the store's
 * properties to those of the service, and the actions pass the work on to it. Results are not
 * returned by the tasks but arrive through the bindings. The request methods spawn the same tasks
 * for callers that cannot await them.
 */
#include "app/logic/services/referrals/referral_store.h"

#include "app/logic/navigation/remote_error_snack_bar.h"
#include "app/logic/services/referrals/referral_service.h"
#include "shared/async/spawn.h"

namespace orlix {

namespace {

// The running work keeps the service alive; the snack bar needs nothing of
// the store, which may be gone by the time the reply comes.
QCoro::Task<> fetchInvitees(std::shared_ptr<ReferralService> service, bool refresh)
{
    auto fetching = service->fetchInviteUsers(refresh);
    co_await std::move(fetching);
}

QCoro::Task<> createCoupon(std::shared_ptr<ReferralService> service, std::shared_ptr<NavigationService> navigation,
                           std::shared_ptr<TextLookup> texts)
{
    // Runs only if the service reports a failure, possibly much later, so it holds its own shared
    // pointers to the navigation and the texts.
    NetworkRequestHandler::OnError onError = [navigation, texts](const RemoteException &failure) {
        showRemoteErrorSnackBar(*navigation, *texts, failure, TextKey::couponError);
    };
    auto creating = service->setCoupon(std::move(onError));
    co_await std::move(creating);
}

} // namespace

ReferralStore::ReferralStore(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
    // The bindings read through this raw pointer, which dependencies_ keeps valid.
    const ReferralService *source = dependencies_.service.get();
    isLoadingInviteUsers_.setBinding([source] { return source->isLoadingInviteUsers().value(); });
    isLoadingMoreInviteUsers_.setBinding([source] { return source->isLoadingMoreInviteUsers().value(); });
    hasInviteUsersError_.setBinding([source] { return source->hasInviteUsersError().value(); });
    hasMoreInviteUsers_.setBinding([source] { return source->hasMoreInviteUsers().value(); });
    inviteUsers_.setBinding([source] { return source->inviteUsers().value(); });
    couponsList_.setBinding([source] { return source->couponsList().value(); });
}

QCoro::Task<> ReferralStore::fetchInviteUsers()
{
    // True asks for a refresh from the first page; loadMoreInviteUsers() passes false to continue
    // the list.
    return fetchInvitees(dependencies_.service, true);
}

QCoro::Task<> ReferralStore::loadMoreInviteUsers()
{
    return fetchInvitees(dependencies_.service, false);
}

QCoro::Task<> ReferralStore::setCoupon()
{
    // Copies of all three pointers go into the coroutine, so nothing in it refers back to the
    // store.
    return createCoupon(dependencies_.service, dependencies_.navigation, dependencies_.texts);
}

void ReferralStore::requestFetchInviteUsers()
{
    spawn(fetchInviteUsers(), QStringLiteral("loading the invited users"));
}

void ReferralStore::requestLoadMoreInviteUsers()
{
    spawn(loadMoreInviteUsers(), QStringLiteral("loading more invited users"));
}

void ReferralStore::requestSetCoupon()
{
    spawn(setCoupon(), QStringLiteral("creating a coupon"));
}

} // namespace orlix
