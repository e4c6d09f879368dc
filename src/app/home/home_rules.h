#pragma once

#include "app/services/vpn_connection/vpn_status.h"
#include "app/services/vpn_engine/vpn_outbound_option.h"
#include "domain/entity/server_country_model.h"
#include "domain/entity/server_model.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace orlix {

class AppLocalizations;

// The name of the country with this two-letter code (any case) in the
// language's entry of its names, else its plain name, else `fallback`; the
// first match wins, and no match gives `fallback`.
QString searchCurrentCountry(const QString &code, const QList<ServerCountryModel> &countries, const QString &language,
                             const QString &fallback = {});

// A country's name in the interface language ("de" reads the "DE" entry),
// else its plain name.
QString localizedCountryName(const ServerCountryModel &country, const QString &language);

// What the home screen knows of where the user is seen from.
struct SeenLocation {
    QString countryCode;
    QString address;
    QString countryName;

    bool operator==(const SeenLocation &) const = default;
};

struct SeenLocationInputs {
    VPNStatus status = VPNStatus::disconnected;
    bool isDisconnecting = false;
    QString tunnelCountryCode;
    QString tunnelAddress;
    // The user's own values as the backend sees them.
    QString ownCountryCode;
    QString ownAddress;
    QString ownCountry;
    QList<ServerCountryModel> vpnCountries;
    QList<ServerCountryModel> allCountries;
    QString language;
};

// The tunnel's country and address while one is (being) up and both are
// known, else the user's own.
SeenLocation parseCurrentIp(const SeenLocationInputs &in);

// Whether the address line starts with "Your IP: " and the address: only
// while no tunnel is up or its address is still unknown, never while one is
// being taken down, and never without an address.
bool showsOwnAddress(VPNStatus status, const QString &tunnelAddress, bool isDisconnecting, const QString &address);

// The state's title and its colour on the status line.
QString statusTitle(VPNStatus status, const AppLocalizations &texts);
// What a screen reader calls the connect button: what a press does now, or
// the move under way ("Connect", "Connecting...", "Disconnect", "Disconnecting").
QString connectButtonName(VPNStatus status, const AppLocalizations &texts);
QColor statusColor(VPNStatus status);

// How the connect button's ring moves to a new status.
struct RingStep {
    // The ring stays as it is (a server switch: connected → connecting).
    bool keep = false;
    double target = 0;
    int durationMs = 0;
    // QEasingCurve::Type of the move.
    int easing = 0;
    // After the move, a slow creep on towards this value (connecting only);
    // 0 for none.
    double creepTarget = 0;
    int creepDurationMs = 0;

    bool operator==(const RingStep &) const = default;
};
RingStep ringStep(std::optional<VPNStatus> previous, VPNStatus next);
// The ring's value when the button first shows.
double initialRingProgress(VPNStatus status);

// used / total within 0..1; 0 without a total.
double trafficFraction(qint64 totalBytes, qint64 usedBytes);

// "Auto" for the automatic outbound, "VLESS" or "VLESS · 87ms" for the others.
QString outboundLabel(const VpnOutboundOption &option, const AppLocalizations &texts);
// The first option marked selected, else the first (0 for an empty list).
int selectedOutboundIndex(const QList<VpnOutboundOption> &options);
// The tag to send when the picker's item `index` is chosen; none for the
// item already selected or an index outside the list.
std::optional<QString> outboundChoice(const QList<VpnOutboundOption> &options, int index);

// The selected server's card.
struct ServerCard {
    bool isAuto = false;
    // The country after "Auto · ", or the chosen server's country.
    QString countryName;
    // Empty with the globe.
    QString flagCode;
    bool showsGlobe = false;

    bool operator==(const ServerCard &) const = default;
};
ServerCard serverCard(const ServerModel &selected, bool isAutoServerSelected, VPNStatus status,
                      const ServerCountryModel &autoConnectedCountry, const QString &language);
QString serverCardTitle(const ServerCard &card, const AppLocalizations &texts);

} // namespace orlix
