/*
 * Presents the referral service's invitees, coupons and partner link to QML and forwards the
 * page's requests to the service. The constructor binds the mirrored properties but starts no
 * loading; notifiers on the link, coupons and invitees then signal that the derived texts and rows
 * must be read again. Scroll reports near the end of the list lead to loadMoreInviteUsers(), which
 * shares its path with fetchInviteUsers() and differs only in the refresh flag.
 */
#include "app/account/referral_store.h"

#include "app/navigation/remote_error_snack_bar.h"
#include "app/services/referrals/referral_service.h"
#include "shared/async/spawn.h"
#include "shared/utils/number_format.h"

#include <QVariantMap>

#include <cmath>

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
    // The bindings below use the raw pointer; the shared one in dependencies_ is what keeps the
    // service alive for them.
    const ReferralService *source = dependencies_.service.get();
    isLoadingInviteUsers_.setBinding([source] { return source->isLoadingInviteUsers().value(); });
    isLoadingMoreInviteUsers_.setBinding([source] { return source->isLoadingMoreInviteUsers().value(); });
    hasInviteUsersError_.setBinding([source] { return source->hasInviteUsersError().value(); });
    hasMoreInviteUsers_.setBinding([source] { return source->hasMoreInviteUsers().value(); });
    inviteUsers_.setBinding([source] { return source->inviteUsers().value(); });
    couponsList_.setBinding([source] { return source->couponsList().value(); });
    // Both callbacks are optional and count as an empty text when unset. They are called inside
    // the binding, so bindable properties they read are tracked and a change in one recomputes the
    // link.
    partnerLink_.setBinding([this] {
        const Dependencies &d = dependencies_;
        return makePartnerLink(d.signUpPage ? d.signUpPage() : QString(),
                               d.referralCode ? d.referralCode() : QString());
    });
    partnerLinkNotifier_ = partnerLink_.addNotifier([this] { Q_EMIT partnerLinkChanged(); });
    couponsNotifier_ = couponsList_.addNotifier([this] { Q_EMIT couponRowsChanged(); });
    inviteesNotifier_ = inviteUsers_.addNotifier([this] { Q_EMIT inviteeRowsChanged(); });
}

QString ReferralStore::partnerLink() const
{
    const std::optional<PartnerLink> link = partnerLink_.value();
    return link ? link->address : QString();
}

QString ReferralStore::partnerLinkText() const
{
    const std::optional<PartnerLink> link = partnerLink_.value();
    return link ? link->shownText : QString();
}

bool ReferralStore::couponHasAdd(qsizetype index, qsizetype count)
{
    // Only the last row can carry the add mark, and not when the count equals kCouponsWithoutAdd
    // exactly. With 4 coupons that is index 3, unless the constant is 4. An empty list never gets
    // here from couponRows().
    return index == count - 1 && count != kCouponsWithoutAdd;
}

QVariantList ReferralStore::couponRows() const
{
    const QList<CouponModel> coupons = couponsList_.value();
    QVariantList rows;
    for (qsizetype i = 0; i < coupons.size(); ++i)
        rows << QVariantMap{{QStringLiteral("code"), coupons.at(i).code},
                            {QStringLiteral("hasAdd"), couponHasAdd(i, coupons.size())}};
    return rows;
}

QVariantList ReferralStore::inviteeRows() const
{
    QVariantList rows;
    for (const InviteUserModel &invitee : inviteUsers_.value())
        rows << QVariantMap{{QStringLiteral("name"), invitee.invitedUsername},
                            {QStringLiteral("reward"), NumberUtils::formatPrice(invitee.paidAmount)}};
    return rows;
}

bool ReferralStore::isNearEnd(double maxExtent, double position)
{
    // Scrolling past the end makes this negative: an extent of 500 and a position of 520 leave
    // -20, which the last line treats as 0.
    const double remaining = maxExtent - position;
    // An infinite or NaN distance counts as near, so a view without a usable extent can still ask
    // for more.
    if (!std::isfinite(remaining))
        return true;
    return std::max(remaining, 0.0) <= kLoadMoreDistance;
}

void ReferralStore::reportScroll(double maxExtent, double position)
{
    // The service drops the call while a page loads or after the last one.
    if (isNearEnd(maxExtent, position) && hasMoreInviteUsers_.value())
        requestLoadMoreInviteUsers();
}

QCoro::Task<> ReferralStore::fetchInviteUsers()
{
    return fetchInvitees(dependencies_.service, true);
}

QCoro::Task<> ReferralStore::loadMoreInviteUsers()
{
    // Returns the free coroutine's task without being a coroutine itself, so no frame refers to
    // the store while the page loads.
    return fetchInvitees(dependencies_.service, false);
}

QCoro::Task<> ReferralStore::setCoupon()
{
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
