/*
 * Derives what the home screen shows from the VPN, user, catalogue and locale stores, and passes
 * the user's presses back to the VPN store. bindValues ties each value to the stores, so a change
 * there recomputes it, and the getters read the current result. The decisions are made in
 * home_rules; this code gathers their inputs and turns their results into types QML can take.
 * Stores may be null: without the VPN store the screen counts as loading and the other values take
 * their defaults. The methods that take a language work from their arguments alone.
 */
#include "app/home/home_screen_state.h"

#include "app/home/home_rules.h"
#include "app/l10n/app_localizations.h"
#include "app/stores/catalog_store.h"
#include "app/stores/locale_store.h"
#include "app/stores/user_store.h"
#include "app/stores/vpn_store.h"
#include "shared/async/scheduler.h"
#include "shared/async/spawn.h"
#include "shared/async/when_all.h"
#include "shared/utils/display_text.h"
#include "shared/utils/number_format.h"

#include <chrono>

namespace orlix {

namespace {

using namespace std::chrono_literals;

// The least time the refresh icon turns, so a quick answer still shows.
constexpr auto kRefreshTurn = 700ms;

const AppLocalizations &textsFor(const QString &language)
{
    // An unknown language falls back to English. The English table is dereferenced unchecked, so
    // it must exist.
    const AppLocalizations *table = AppLocalizations::forLanguage(language);
    return table ? *table : *AppLocalizations::forLanguage(u"en");
}

VPNStatus statusFrom(int value)
{
    // Statuses come back from QML as plain ints, and one outside the enum becomes disconnected.
    // The check relies on disconnected being the enum's first value and error its last; a status
    // added outside that range would be turned into disconnected here.
    return value >= int(VPNStatus::disconnected) && value <= int(VPNStatus::error) ? VPNStatus(value)
                                                                                   : VPNStatus::disconnected;
}

// Wraps the delay in a task that can be awaited together with the refresh. The scheduler comes in
// as an argument, so the coroutine doesn't need the state object once it is running.
QCoro::Task<> pause(Scheduler *scheduler)
{
    co_await scheduler->delay(kRefreshTurn);
}

} // namespace

HomeScreenState::HomeScreenState(Stores stores, QObject *parent) : QObject(parent), stores_(std::move(stores))
{
    if (!stores_.scheduler)
        stores_.scheduler = &Scheduler::system();
    signals_.connect(isLoading_, this, &HomeScreenState::isLoadingChanged);
    signals_.connect(hasServer_, this, &HomeScreenState::hasServerChanged);
    signals_.connect(status_, this, &HomeScreenState::statusChanged);
    signals_.connect(location_, this, &HomeScreenState::addressChanged);
    signals_.connect(traffic_, this, &HomeScreenState::trafficChanged);
    signals_.connect(card_, this, &HomeScreenState::cardChanged);
    signals_.connect(outbound_, this, &HomeScreenState::outboundChanged);
    bindValues();
}

HomeScreenState::~HomeScreenState() = default;

QString HomeScreenState::language() const
{
    // Read inside the bindings for the location and the card, which makes both depend on the
    // language: switching it renames their countries.
    return stores_.locale ? stores_.locale->bindableSelectLocalization().value() : QString();
}

void HomeScreenState::bindValues()
{
    // The two stores differ when absent: a missing user store doesn't hold up the screen, a
    // missing VPN store keeps it loading.
    isLoading_.setBinding([this] {
        const bool userLoading = stores_.user && stores_.user->bindableIsLoadingInitUser().value();
        const bool vpnLoading = !stores_.vpn || stores_.vpn->isLoadingInitVPN();
        return userLoading || vpnLoading;
    });
    // A selected server with id 0 stands for none.
    hasServer_.setBinding([this] { return stores_.vpn && stores_.vpn->selectedVPNServer().value().id != 0; });
    status_.setBinding([this] { return int(stores_.vpn ? stores_.vpn->stateVpn().value() : VPNStatus::disconnected); });
    // Each store value read in here becomes a dependency of the binding, so a change of status,
    // tunnel, profile, country lists or language brings a new location.
    location_.setBinding([this] {
        if (!stores_.vpn)
            return Location{};
        SeenLocationInputs in;
        in.status = stores_.vpn->stateVpn().value();
        in.isDisconnecting = stores_.vpn->bindableIsDisconnecting().value();
        in.tunnelCountryCode = stores_.vpn->bindableCurrentConnectCountryCode().value();
        in.tunnelAddress = stores_.vpn->bindableCurrentConnectCountryIp().value();
        if (stores_.user) {
            const PersonalInfoModel own = stores_.user->personalInfo().value();
            in.ownCountryCode = own.countryCode;
            in.ownAddress = own.ip;
            in.ownCountry = own.country;
        }
        // Without the catalogue both lists stay empty: the user's own country still shows under
        // the name from the profile, but a tunnel's country gets no name.
        if (stores_.catalog) {
            in.vpnCountries = stores_.catalog->vpnCountries().value();
            in.allCountries = stores_.catalog->allCountries().value();
        }
        in.language = language();
        const SeenLocation seen = parseCurrentIp(in);
        // The address and the country come from the backend's replies.
        return Location{seen.countryCode, displayText(seen.address, kMaxShownLabel),
                        displayText(seen.countryName, kMaxShownName),
                        orlix::showsOwnAddress(in.status, in.tunnelAddress, in.isDisconnecting, seen.address)};
    });
    traffic_.setBinding([this] {
        // While the quota is hidden the user store isn't read, so traffic updates don't recompute
        // this value until it is to be shown.
        if (!stores_.vpn || !stores_.vpn->bindableShouldShowTrafficQuota().value())
            return Traffic{};
        const TrafficQuotaModel quota = stores_.user ? stores_.user->trafficQuota().value() : TrafficQuotaModel{};
        return Traffic{true, quota.usedBytes, quota.totalBytes};
    });
    card_.setBinding([this] {
        if (!stores_.vpn)
            return Card{};
        const ServerCard card =
            serverCard(stores_.vpn->selectedVPNServer().value(), stores_.vpn->bindableIsAutoServerSelected().value(),
                       stores_.vpn->stateVpn().value(), stores_.vpn->autoConnectedCountry().value(), language());
        return Card{card.isAuto, card.countryName, card.flagCode, card.showsGlobe};
    });
    outbound_.setBinding([this] {
        if (!stores_.vpn)
            return Outbound{};
        const QList<VpnOutboundOption> options = stores_.vpn->outboundOptions().value();
        // Outside the connected state the options are dropped along with the flag, so the index
        // and list getters see an empty list and chooseOutbound finds nothing to choose.
        const bool shown = stores_.vpn->stateVpn().value() == VPNStatus::connected && !options.isEmpty();
        return shown ? Outbound{true, options} : Outbound{};
    });
}

QColor HomeScreenState::statusColor() const
{
    return orlix::statusColor(statusFrom(status_));
}

QString HomeScreenState::connectIcon() const
{
    return statusFrom(status_) == VPNStatus::connected ? QStringLiteral("assets/icons/x.svg")
                                                       : QStringLiteral("assets/icons/connect.svg");
}

bool HomeScreenState::addressVisible() const
{
    const Location &location = location_.value();
    // Both parts are needed. A tunnel whose country isn't in the VPN list has a code but an empty
    // name, and the line is hidden.
    return !location.countryCode.isEmpty() && !location.countryName.isEmpty();
}

bool HomeScreenState::showsOwnAddress() const
{
    return location_.value().showsOwnAddress;
}

bool HomeScreenState::showsTraffic() const
{
    return traffic_.value().shown;
}

double HomeScreenState::trafficUsedBytes() const
{
    // QML numbers are doubles; byte counts stay exact up to 2^53, about nine million gigabytes.
    return double(traffic_.value().used);
}

double HomeScreenState::trafficTotalBytes() const
{
    return double(traffic_.value().total);
}

double HomeScreenState::trafficFraction() const
{
    return orlix::trafficFraction(traffic_.value().total, traffic_.value().used);
}

bool HomeScreenState::cardIsAuto() const
{
    return card_.value().isAuto;
}

QString HomeScreenState::cardCountryName() const
{
    return card_.value().countryName;
}

QString HomeScreenState::cardFlagCode() const
{
    return card_.value().flagCode;
}

bool HomeScreenState::cardShowsGlobe() const
{
    return card_.value().showsGlobe;
}

bool HomeScreenState::showsOutbound() const
{
    return outbound_.value().shown;
}

int HomeScreenState::selectedOutboundIndex() const
{
    return orlix::selectedOutboundIndex(outbound_.value().options);
}

QVariantList HomeScreenState::outboundOptions() const
{
    QVariantList options;
    // The tag and the selected mark stay behind: QML names an option by its position, which
    // chooseOutbound turns back into a tag. outboundLabels reads these same three keys, so a
    // renamed key has to change in both places.
    for (const VpnOutboundOption &option : outbound_.value().options)
        options << QVariantMap{{QStringLiteral("protocol"), option.protocol},
                               {QStringLiteral("delayMs"), option.delayMs},
                               {QStringLiteral("isAuto"), option.isAuto}};
    return options;
}

QString HomeScreenState::statusTitle(int status, const QString &language) const
{
    // Status and language are arguments rather than read from the stores, so a QML binding that
    // passes its properties runs again when either changes.
    return orlix::statusTitle(statusFrom(status), textsFor(language));
}

QString HomeScreenState::connectButtonName(int status, const QString &language) const
{
    return orlix::connectButtonName(statusFrom(status), textsFor(language));
}

QString HomeScreenState::cardTitle(bool isAuto, const QString &countryName, const QString &language) const
{
    // Only the two fields serverCardTitle reads are filled in; if the title comes to use another,
    // it has to be passed in here too.
    ServerCard card;
    card.isAuto = isAuto;
    card.countryName = countryName;
    return serverCardTitle(card, textsFor(language));
}

QVariantMap HomeScreenState::trafficAmounts(double usedBytes, double totalBytes, const QString &language) const
{
    const QString unit = QLatin1Char(' ') + textsFor(language).megabytesShort();
    return {{QStringLiteral("used"), formatTrafficMegabytes(qint64(usedBytes)) + unit},
            {QStringLiteral("total"), formatTrafficMegabytes(qint64(totalBytes)) + unit}};
}

QStringList HomeScreenState::outboundLabels(const QVariantList &options, const QString &language) const
{
    QStringList labels;
    for (const QVariant &entry : options) {
        const QVariantMap map = entry.toMap();
        VpnOutboundOption option;
        option.protocol = map.value(QStringLiteral("protocol")).toString();
        option.delayMs = map.value(QStringLiteral("delayMs")).toInt();
        option.isAuto = map.value(QStringLiteral("isAuto")).toBool();
        labels << outboundLabel(option, textsFor(language));
    }
    return labels;
}

QVariant HomeScreenState::ringStep(int previous, int next) const
{
    // QML has no optional, so a negative previous status means there was none. It must be caught
    // before statusFrom, which would make it disconnected.
    const std::optional<VPNStatus> before = previous < 0 ? std::nullopt : std::optional(statusFrom(previous));
    const RingStep step = orlix::ringStep(before, statusFrom(next));
    return QVariantMap{{QStringLiteral("keep"), step.keep},
                       {QStringLiteral("target"), step.target},
                       {QStringLiteral("duration"), step.durationMs},
                       {QStringLiteral("easing"), step.easing},
                       {QStringLiteral("creepTarget"), step.creepTarget},
                       {QStringLiteral("creepDuration"), step.creepDurationMs}};
}

double HomeScreenState::initialRingProgress() const
{
    return orlix::initialRingProgress(statusFrom(status_));
}

void HomeScreenState::pressConnectButton()
{
    if (stores_.vpn)
        stores_.vpn->pressConnectButton();
}

void HomeScreenState::chooseOutbound(int index)
{
    // The index is looked up in the options as they are now. The item already selected and an
    // index past the end give no tag, so nothing is sent.
    const std::optional<QString> tag = outboundChoice(outbound_.value().options, index);
    if (stores_.vpn && tag)
        spawn(stores_.vpn->selectOutboundOption(*tag), QStringLiteral("HomeScreenState.chooseOutbound"));
}

void HomeScreenState::refreshOutboundPing()
{
    spawn(refreshOutboundPingTask(), QStringLiteral("HomeScreenState.refreshOutboundPing"));
}

QCoro::Task<> HomeScreenState::refreshOutboundPingTask()
{
    // One refresh at a time: a further press while the flag is up ends here, without a second
    // request or signal.
    if (isRefreshingOutbound_ || !stores_.vpn)
        co_return;
    // The screen can be destroyed while the refresh is suspended, so the code that runs after it
    // must reach the object through this pointer and not through this.
    const QPointer<HomeScreenState> self(this);
    // Raised before the signal goes out, so a handler that asks for another refresh is already
    // turned away.
    isRefreshingOutbound_ = true;
    Q_EMIT isRefreshingOutboundChanged();
    // The flag goes down however the refresh ends; a failure is passed on.
    const auto lower = qScopeGuard([self] {
        if (!self)
            return;
        self->isRefreshingOutbound_ = false;
        Q_EMIT self->isRefreshingOutboundChanged();
    });
    // Waits for both: an answer after 200 ms still leaves the flag up for 700 ms, and one after 3
    // seconds for those 3 seconds. The members are read before the coroutine suspends; afterwards
    // only the guard touches the object.
    co_await whenAll(stores_.vpn->refreshOutboundPing(), pause(stores_.scheduler));
}

} // namespace orlix
