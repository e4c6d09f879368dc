/*
 * Holds the home screen's decisions as free functions without state: which location, titles,
 * colours, ring movement, outbound and server card follow from given values. The results depend on
 * the arguments alone, so callers must ask again when an input changes. Error has no look of its
 * own here: titles, button name, colour and ring treat it as disconnected. The country lookups
 * share localizedCountryName, and outboundChoice relies on selectedOutboundIndex to know what is
 * already chosen.
 */
#include "app/home/home_rules.h"

#include "app/l10n/app_localizations.h"

#include <QEasingCurve>

#include <algorithm>

namespace orlix {

QString localizedCountryName(const ServerCountryModel &country, const QString &language)
{
    // The keys are looked up in upper case. An entry that exists but is empty is returned as it
    // is; only a missing entry leads to the plain name.
    const auto entry = country.names.constFind(language.toUpper());
    return entry != country.names.constEnd() ? *entry : country.name;
}

QString searchCurrentCountry(const QString &code, const QList<ServerCountryModel> &countries, const QString &language,
                             const QString &fallback)
{
    const QString wanted = code.toUpper();
    for (const ServerCountryModel &country : countries) {
        if (country.isoName.toUpper() != wanted)
            continue;
        const QString name = localizedCountryName(country, language);
        // The search ends at the first matching code even if that country has no name; later
        // entries with the same code are not tried.
        return name.isEmpty() ? fallback : name;
    }
    return fallback;
}

SeenLocation parseCurrentIp(const SeenLocationInputs &in)
{
    // The separate isDisconnecting flag counts as well, so the tunnel's values stay on show while
    // it is set, whatever the status says.
    const bool tunnelShown = in.status == VPNStatus::connected || in.status == VPNStatus::connecting ||
                             in.status == VPNStatus::disconnecting || in.isDisconnecting;
    // Both values must be known, so a tunnel country is never paired with the user's own address.
    // No fallback name is passed: a tunnel country missing from the VPN list gives an empty name,
    // not the user's own country.
    if (tunnelShown && !in.tunnelCountryCode.isEmpty() && !in.tunnelAddress.isEmpty())
        return SeenLocation{in.tunnelCountryCode, in.tunnelAddress,
                            searchCurrentCountry(in.tunnelCountryCode, in.vpnCountries, in.language)};
    return SeenLocation{in.ownCountryCode, in.ownAddress,
                        searchCurrentCountry(in.ownCountryCode, in.allCountries, in.language, in.ownCountry)};
}

bool showsOwnAddress(VPNStatus status, const QString &tunnelAddress, bool isDisconnecting, const QString &address)
{
    // The error status is neither of the two cases, so it gives false even with an address at
    // hand.
    const bool noTunnelYet =
        status == VPNStatus::disconnected || (status == VPNStatus::connecting && tunnelAddress.isEmpty());
    return noTunnelYet && !isDisconnecting && !address.isEmpty();
}

QString statusTitle(VPNStatus status, const AppLocalizations &texts)
{
    switch (status) {
    case VPNStatus::connecting:
        return texts.pendingStateTitle();
    case VPNStatus::connected:
        return texts.activeStateTitle();
    case VPNStatus::disconnecting:
        return texts.disconnectingStateTitle();
    case VPNStatus::disconnected:
    case VPNStatus::error:
        break;
    }
    return texts.deactivatedStateTitle();
}

QString connectButtonName(VPNStatus status, const AppLocalizations &texts)
{
    switch (status) {
    case VPNStatus::connecting:
        return texts.pendingStateTitle();
    case VPNStatus::connected:
        return texts.disconnectVPNButtonTitle();
    case VPNStatus::disconnecting:
        return texts.disconnectingStateTitle();
    case VPNStatus::disconnected:
    case VPNStatus::error:
        break;
    }
    return texts.connectButtonTitle();
}

QColor statusColor(VPNStatus status)
{
    switch (status) {
    case VPNStatus::connecting:
    case VPNStatus::disconnecting:
        return QColor::fromRgba(0xFFFFF600);
    case VPNStatus::connected:
        return QColor::fromRgba(0xFF14AE5C);
    case VPNStatus::disconnected:
    case VPNStatus::error:
        break;
    }
    return QColor::fromRgba(0xFFFF0000);
}

RingStep ringStep(std::optional<VPNStatus> previous, VPNStatus next)
{
    // This has to come before the switch, which would otherwise send a full ring back to 0.85 on a
    // server switch. Without a previous status the comparison is false and the normal move
    // applies.
    if (previous == VPNStatus::connected && next == VPNStatus::connecting)
        return RingStep{.keep = true};
    switch (next) {
    case VPNStatus::connected:
        return RingStep{.target = 1.0, .durationMs = 550, .easing = QEasingCurve::OutCubic};
    case VPNStatus::connecting:
        // The ring reaches 0.85 in 8 seconds, then creeps to 0.95 over another 20, so a slow
        // connection still shows movement but the ring closes only on connected.
        return RingStep{.target = 0.85,
                        .durationMs = 8000,
                        .easing = QEasingCurve::OutCubic,
                        .creepTarget = 0.95,
                        .creepDurationMs = 20000};
    case VPNStatus::disconnecting:
        return RingStep{.target = 0.15, .durationMs = 650, .easing = QEasingCurve::InOutCubic};
    case VPNStatus::disconnected:
    case VPNStatus::error:
        break;
    }
    return RingStep{.target = 0.0, .durationMs = 400, .easing = QEasingCurve::OutCubic};
}

double initialRingProgress(VPNStatus status)
{
    // A button first shown while connecting starts from an empty ring.
    return status == VPNStatus::connected ? 1.0 : 0.0;
}

double trafficFraction(qint64 totalBytes, qint64 usedBytes)
{
    // Keeps a zero or negative total out of the division. Beyond the quota the result stops at 1:
    // 150 used of 100 gives 1.0, not 1.5.
    if (totalBytes < 1)
        return 0.0;
    return std::clamp(double(usedBytes) / double(totalBytes), 0.0, 1.0);
}

QString outboundLabel(const VpnOutboundOption &option, const AppLocalizations &texts)
{
    if (option.isAuto)
        return texts.protocolAutoOption();
    QString label = option.protocol.toUpper();
    // A delay below 1 is left out, and the label is the protocol alone.
    if (option.delayMs >= 1)
        label += QStringLiteral(" · %1ms").arg(option.delayMs);
    return label;
}

int selectedOutboundIndex(const QList<VpnOutboundOption> &options)
{
    const auto found =
        std::find_if(options.begin(), options.end(), [](const VpnOutboundOption &option) { return option.isSelected; });
    return found == options.end() ? 0 : int(found - options.begin());
}

std::optional<QString> outboundChoice(const QList<VpnOutboundOption> &options, int index)
{
    // With three options and the second selected, index 1 gives nothing and index 2 gives the
    // third tag. If none is marked, the first counts as selected, so choosing index 0 gives
    // nothing either.
    if (index < 0 || index >= options.size() || index == selectedOutboundIndex(options))
        return std::nullopt;
    return options.at(index).tag;
}

ServerCard serverCard(const ServerModel &selected, bool isAutoServerSelected, VPNStatus status,
                      const ServerCountryModel &autoConnectedCountry, const QString &language)
{
    ServerCard card;
    card.isAuto = isAutoServerSelected;
    if (!isAutoServerSelected) {
        card.countryName = localizedCountryName(selected.country, language);
        card.flagCode = selected.country.flagPathIcon;
        return card;
    }
    const QString autoName = localizedCountryName(autoConnectedCountry, language);
    // The automatic choice shows a country only once connected and only if it has a name; while
    // connecting the globe stays, even if a country is already known.
    if (status == VPNStatus::connected && !autoName.isEmpty()) {
        card.countryName = autoName;
        card.flagCode = autoConnectedCountry.flagPathIcon;
    } else {
        card.showsGlobe = true;
    }
    return card;
}

QString serverCardTitle(const ServerCard &card, const AppLocalizations &texts)
{
    if (!card.isAuto)
        return card.countryName;
    if (card.countryName.isEmpty())
        return texts.autoServerCardTitle();
    return texts.autoServerCardTitle() + QStringLiteral(" · ") + card.countryName;
}

} // namespace orlix
