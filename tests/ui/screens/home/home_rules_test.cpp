// The home screen's rules, as tables: where the user is seen from, the
// address line, the status line, the ring's moves and its painting, the
// traffic bar, the outbound picker and the server card.

#include "app/home/connect_ring.h"
#include "app/home/home_rules.h"
#include "app/l10n/app_localizations.h"

#include <QEasingCurve>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orlix {
namespace {

// Passing null for en or ru leaves that language out of names, which is how a table asks for a
// missing translation; an empty string still inserts an entry. The ISO code doubles as the flag
// path, so a card built from "DE" is expected to carry "DE" as its flag.
ServerCountryModel country(const char *iso, const char *name, const char *en, const char *ru)
{
    ServerCountryModel model;
    model.isoName = QString::fromLatin1(iso);
    model.flagPathIcon = model.isoName;
    model.name = QString::fromUtf8(name);
    if (en)
        model.names.insert(QStringLiteral("EN"), QString::fromUtf8(en));
    if (ru)
        model.names.insert(QStringLiteral("RU"), QString::fromUtf8(ru));
    return model;
}

const AppLocalizations &english()
{
    return *AppLocalizations::forLanguage(u"en");
}

TEST(HomeRules, TheCountryNameFollowsTheLanguageThenThePlainNameThenTheFallback)
{
    // DE carries both translations, "ee" has just its plain name and is stored in lower case, and
    // FI has an English entry and a plain name that are both empty. The FI row below therefore
    // proves that an empty entry counts as no name and the search moves on to the fallback.
    const QList<ServerCountryModel> countries{country("DE", "Deutschland", "Germany", "Германия"),
                                              country("ee", "Eesti", nullptr, nullptr), country("FI", "", "", nullptr)};
    const struct {
        const char *code;
        const char *language;
        const char *fallback;
        const char *name;
    } cases[] = {
        {"DE", "en", "", "Germany"},      {"de", "ru", "", "Германия"},   // any case of the code
        {"DE", "de", "", "Deutschland"},  {"DE", "", "x", "Deutschland"}, // no entry: the plain name
        {"EE", "en", "", "Eesti"},        {"FI", "en", "Suomi", "Suomi"}, // nothing at all: the fallback
        {"FR", "en", "France", "France"}, {"", "en", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.language);
        // Case must not matter on either side: "de" finds DE and "EE" finds the stored "ee", while
        // the languages arrive as "en" and "ru" although names is keyed by "EN" and "RU". A
        // country missing from the list, such as FR, gives the fallback unchanged, even when that
        // is empty.
        EXPECT_EQ(searchCurrentCountry(QString::fromLatin1(c.code), countries, QString::fromLatin1(c.language),
                                       QString::fromUtf8(c.fallback)),
                  QString::fromUtf8(c.name));
    }
}

TEST(HomeRules, TheTunnelsLocationShowsOnlyWhileATunnelIsThereAndKnown)
{
    // Both the tunnel's and the user's own data are filled in, so a result tells which side was
    // picked. The cases then vary the status, the disconnecting flag and the tunnel address alone.
    SeenLocationInputs base;
    base.tunnelCountryCode = QStringLiteral("NL");
    base.tunnelAddress = QStringLiteral("203.0.113.21");
    base.ownCountryCode = QStringLiteral("de");
    base.ownAddress = QStringLiteral("198.51.100.4");
    base.ownCountry = QStringLiteral("Germany (backend)");
    // Each list holds a single, different country: "Netherlands" can come from vpnCountries alone
    // and "Germany" from allCountries alone. The backend's own wording, "Germany (backend)", is
    // kept distinct so that a result taken from it could not pass for the catalogue's name.
    base.vpnCountries = {country("NL", "Nederland", "Netherlands", nullptr)};
    base.allCountries = {country("DE", "Deutschland", "Germany", nullptr)};
    base.language = QStringLiteral("en");
    const SeenLocation tunnel{QStringLiteral("NL"), QStringLiteral("203.0.113.21"), QStringLiteral("Netherlands")};
    // The code is handed through as the backend wrote it, here lower-case "de", though the name
    // was found under "DE".
    const SeenLocation own{QStringLiteral("de"), QStringLiteral("198.51.100.4"), QStringLiteral("Germany")};
    // A disconnected status with isDisconnecting set still counts as a tunnel: the status can
    // reach disconnected before the teardown is over, and the shown location must not jump back
    // before then.
    const struct {
        VPNStatus status;
        bool isDisconnecting;
        bool tunnelKnown;
        SeenLocation expected;
    } cases[] = {
        {VPNStatus::connected, false, true, tunnel},     {VPNStatus::connecting, false, true, tunnel},
        {VPNStatus::disconnecting, false, true, tunnel}, {VPNStatus::disconnected, true, true, tunnel},
        {VPNStatus::disconnected, false, true, own},     {VPNStatus::error, false, true, own},
        {VPNStatus::connected, false, false, own},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(vpnStatusName(c.status).toStdString() + (c.isDisconnecting ? " disconnecting" : ""));
        SeenLocationInputs in = base;
        in.status = c.status;
        in.isDisconnecting = c.isDisconnecting;
        // The country code NL stays in place, so this row shows that a missing address is enough
        // to make the tunnel unknown, even with the status connected.
        if (!c.tunnelKnown)
            in.tunnelAddress.clear();
        EXPECT_EQ(parseCurrentIp(in), c.expected);
    }

    // No account data: empty values, and the address line is left out.
    SeenLocationInputs nothing;
    EXPECT_EQ(parseCurrentIp(nothing), SeenLocation{});
    // A code the catalogue does not know falls back to the backend's name.
    SeenLocationInputs unknown = base;
    unknown.allCountries.clear();
    EXPECT_EQ(parseCurrentIp(unknown).countryName, QStringLiteral("Germany (backend)"));
}

TEST(HomeRules, YourIpShowsOnlyWhileNoTunnelIsUp)
{
    const QString address = QStringLiteral("198.51.100.4");
    const struct {
        VPNStatus status;
        const char *tunnelAddress;
        bool isDisconnecting;
        const char *address;
        bool shown;
    } cases[] = {
        {VPNStatus::disconnected, "", false, "198.51.100.4", true},
        {VPNStatus::connecting, "", false, "198.51.100.4", true},
        {VPNStatus::connecting, "203.0.113.21", false, "203.0.113.21", false},
        {VPNStatus::connected, "203.0.113.21", false, "203.0.113.21", false},
        {VPNStatus::disconnecting, "203.0.113.21", false, "203.0.113.21", false},
        {VPNStatus::disconnected, "203.0.113.21", true, "203.0.113.21", false},
        // The error state shows the user's own country without the address.
        {VPNStatus::error, "", false, "198.51.100.4", false},
        {VPNStatus::disconnected, "", false, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(vpnStatusName(c.status).toStdString());
        EXPECT_EQ(showsOwnAddress(c.status, QString::fromLatin1(c.tunnelAddress), c.isDisconnecting,
                                  QString::fromLatin1(c.address)),
                  c.shown);
    }
}

TEST(HomeRules, EachStateHasItsTitleColourAndButtonName)
{
    // The error state shares its title, colour and button with disconnected, so the button offers
    // "Connect" again after a failure. The two transitional states share one colour and repeat
    // their title, dots included, as the button's name.
    const struct {
        VPNStatus status;
        const char *title;
        // QRgb is laid out as AARRGGBB and compared whole, so the leading FF also demands a fully
        // opaque colour.
        QRgb colour;
        const char *button;
    } cases[] = {
        {VPNStatus::disconnected, "Not connected", 0xFFFF0000, "Connect"},
        {VPNStatus::connecting, "Connecting...", 0xFFFFF600, "Connecting..."},
        {VPNStatus::connected, "Connected", 0xFF14AE5C, "Disconnect"},
        {VPNStatus::disconnecting, "Disconnecting", 0xFFFFF600, "Disconnecting"},
        {VPNStatus::error, "Not connected", 0xFFFF0000, "Connect"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(statusTitle(c.status, english()), QString::fromLatin1(c.title));
        EXPECT_EQ(statusColor(c.status).rgba(), c.colour);
        EXPECT_EQ(connectButtonName(c.status, english()), QString::fromLatin1(c.button));
    }
}

TEST(HomeRules, TheRingMovesForEachNewStateButKeepsFullThroughAServerSwitch)
{
    using S = VPNStatus;
    const RingStep full{.target = 1.0, .durationMs = 550, .easing = QEasingCurve::OutCubic};
    // Connecting has no known end, so both of its targets stay below 1.0: 0.85 with 8 seconds,
    // then 0.95 as the creep target with 20 more. A closed ring is thereby left to the connected
    // state.
    const RingStep creeping{.target = 0.85,
                            .durationMs = 8000,
                            .easing = QEasingCurve::OutCubic,
                            .creepTarget = 0.95,
                            .creepDurationMs = 20000};
    // Disconnecting stops at 0.15 instead of 0, which leaves a visible rest for the disconnected
    // step to clear in its 400 ms.
    const RingStep down{.target = 0.15, .durationMs = 650, .easing = QEasingCurve::InOutCubic};
    const RingStep empty{.target = 0.0, .durationMs = 400, .easing = QEasingCurve::OutCubic};
    const struct {
        // No previous state stands for the first one seen. Connecting then creeps as it does after
        // disconnected, because the ring is kept full only when connected came directly before.
        std::optional<S> previous;
        S next;
        RingStep step;
    } cases[] = {
        {std::nullopt, S::connected, full},         {std::nullopt, S::connecting, creeping},
        {S::disconnected, S::connecting, creeping}, {S::connected, S::connecting, RingStep{.keep = true}},
        {S::connecting, S::connected, full},        {S::connected, S::disconnecting, down},
        {S::disconnecting, S::disconnected, empty}, {S::connecting, S::error, empty},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(vpnStatusName(c.next).toStdString());
        EXPECT_EQ(ringStep(c.previous, c.next), c.step);
    }
    // A screen opened on a live tunnel starts with the ring already full, while one opened during
    // connecting starts from empty and has the whole way to go.
    EXPECT_EQ(initialRingProgress(S::connected), 1.0);
    EXPECT_EQ(initialRingProgress(S::connecting), 0.0);
}

// Whether the ring paints at this angle (radians clockwise from three
// o'clock) in the middle of its band, on a 200 × 200 canvas.
bool paintedAt(const QImage &image, double angle)
{
    // The band's middle lies 90 pixels from the centre. Image y grows downwards, so a growing
    // angle runs clockwise: 0 gives (190, 100), pi / 2 gives (100, 190) and -pi / 2 gives (100,
    // 10), which is twelve o'clock.
    const QPointF at = QPointF(100, 100) + 90 * QPointF(std::cos(angle), std::sin(angle));
    // The threshold sits below 255 to allow for slight smoothing, yet a pixel that the stroke's
    // edge covers by half does not count as painted.
    return qAlpha(image.pixel(at.toPoint())) > 200;
}

QImage ring(double progress)
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill the checks for clear places would
    // read garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ConnectRing::paintArc(painter, QSizeF(200, 200), progress);
    return image;
}

TEST(HomeRules, TheRingPaintsItsProgressClockwiseFromTwelve)
{
    const double pi = std::numbers::pi;
    const QImage nothing = ring(0);
    // A grid of every seventh pixel, 29 by 29 points, is fine enough to notice a band or a filled
    // middle without reading all 40,000 pixels.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(qAlpha(nothing.pixel(x, y)), 0) << x << "," << y;
    // Pixel (100, 10) is twelve o'clock, where an arc begins, so even a very short one would leave
    // its mark here.
    EXPECT_EQ(ring(-3).pixel(100, 10), nothing.pixel(100, 10)) << "below 0 is 0";
    // NaN compares false with both bounds, so a plain clamp would let it through to the painter;
    // the ring has to treat it as empty.
    EXPECT_EQ(ring(std::nan("")).pixel(100, 10), nothing.pixel(100, 10));

    const QImage quarter = ring(0.25);
    // A quarter runs from -pi / 2 to 0, and this angle is its midpoint. Painting anticlockwise, or
    // starting from three o'clock, would leave it clear.
    EXPECT_TRUE(paintedAt(quarter, -pi / 4)) << "between twelve and three";
    // 0.25 of 360 degrees ends exactly here, so the end of the stroke itself has to be solid.
    EXPECT_TRUE(paintedAt(quarter, 0)) << "three o'clock";
    EXPECT_FALSE(paintedAt(quarter, pi / 2)) << "six o'clock";
    EXPECT_FALSE(paintedAt(quarter, pi)) << "nine o'clock";
    EXPECT_EQ(quarter.pixel(100, 100), nothing.pixel(100, 100)) << "the middle stays clear";

    // Almost full is a closed ring: painted all round, just left of twelve too.
    const QImage closed = ring(0.9995);
    // The samples lie 15 degrees apart, starting at nine o'clock and going all the way round.
    for (double angle = -pi; angle < pi; angle += pi / 12)
        EXPECT_TRUE(paintedAt(closed, angle)) << angle;
    // 0.02 radians is a little over one degree, about 1.8 pixels at this radius, so the sample
    // falls right beside the seam where the end meets the start.
    EXPECT_TRUE(paintedAt(closed, -pi / 2 - 0.02));
    EXPECT_TRUE(paintedAt(ring(2), pi)) << "above 1 is 1";
}

TEST(HomeRules, TheTrafficBarIsTheUsedShareOfTheTotal)
{
    // The total comes first and the used amount second: 1,572,864 / 10,485,760 = 0.15.
    EXPECT_DOUBLE_EQ(trafficFraction(10'485'760, 1'572'864), 0.15);
    EXPECT_EQ(trafficFraction(0, 5), 0.0) << "no total: an empty bar";
    EXPECT_EQ(trafficFraction(-1, 5), 0.0);
    // 500 used of 100 would be 5.0; the share is held at 1.0 so the bar cannot outgrow its track.
    // A negative amount is held at 0.0 in the same way.
    EXPECT_EQ(trafficFraction(100, 500), 1.0);
    EXPECT_EQ(trafficFraction(100, -5), 0.0);
    EXPECT_EQ(trafficFraction(1, 1), 1.0);
}

TEST(HomeRules, TheOutboundPickerLabelsAndSelectsItsOptions)
{
    const auto option = [](const char *tag, const char *protocol, int delay, bool selected, bool automatic) {
        return VpnOutboundOption{QString::fromLatin1(tag), QString::fromLatin1(protocol), delay, selected, automatic};
    };
    EXPECT_EQ(outboundLabel(option("a", "", 0, false, true), english()), QStringLiteral("Auto"));
    // The automatic option keeps its bare name even with a delay of 40. For the others the delay
    // is appended when it is above zero: 87 gives "VLESS · 87ms", while 0 and -3 leave the
    // protocol alone.
    EXPECT_EQ(outboundLabel(option("a", "", 40, false, true), english()), QStringLiteral("Auto"));
    EXPECT_EQ(outboundLabel(option("v", "vless", 0, false, false), english()), QStringLiteral("VLESS"));
    EXPECT_EQ(outboundLabel(option("v", "vless", 87, false, false), english()), QStringLiteral("VLESS · 87ms"));
    EXPECT_EQ(outboundLabel(option("v", "vless", -3, false, false), english()), QStringLiteral("VLESS"));
    EXPECT_EQ(outboundLabel(option("a", "", 0, false, true), *AppLocalizations::forLanguage(u"ru")),
              QStringLiteral("Авто"));

    const QList<VpnOutboundOption> noneMarked{option("auto", "", 0, false, true),
                                              option("v", "vless", 5, false, false)};
    // With nothing marked the first item counts as selected, so choosing index 0 sends nothing and
    // choosing index 1 gives the tag "v", not the label.
    EXPECT_EQ(selectedOutboundIndex(noneMarked), 0);
    EXPECT_EQ(outboundChoice(noneMarked, 0), std::nullopt) << "the selected item sends nothing";
    EXPECT_EQ(outboundChoice(noneMarked, 1), QStringLiteral("v"));
    const QList<VpnOutboundOption> secondMarked{option("auto", "", 0, false, true),
                                                option("v", "vless", 5, true, false),
                                                option("t", "trojan", 9, true, false)};
    EXPECT_EQ(selectedOutboundIndex(secondMarked), 1) << "the first marked one";
    EXPECT_EQ(outboundChoice(secondMarked, 1), std::nullopt);
    EXPECT_EQ(outboundChoice(secondMarked, 0), QStringLiteral("auto"));
    // Index 3 is one past the end of the three options. It and -1 must yield no choice instead of
    // reading outside the list.
    EXPECT_EQ(outboundChoice(secondMarked, 3), std::nullopt);
    EXPECT_EQ(outboundChoice(secondMarked, -1), std::nullopt);
    // An empty list also answers 0, so the result is not proof that an item exists at that index.
    EXPECT_EQ(selectedOutboundIndex({}), 0);
}

TEST(HomeRules, TheCardNamesTheChosenServerOrTheAutomaticOneWithItsCountryOnceConnected)
{
    // The chosen server is passed in the automatic cases too, where Germany must not leak into the
    // card.
    ServerModel chosen;
    chosen.id = 101;
    chosen.country = country("DE", "Deutschland", "Germany", "Германия");
    const ServerCountryModel netherlands = country("NL", "Nederland", "Netherlands", "Нидерланды");
    // The card's fields are the automatic flag, the country's name, its code, and a last flag that
    // is true here when an automatic card has no country to show. Connecting ignores the
    // Netherlands although it is given, and connected without a country falls back to plain
    // "Auto". Turkish has no entry in names, so it gets "Deutschland".
    const struct {
        bool isAuto;
        VPNStatus status;
        ServerCountryModel autoCountry;
        const char *language;
        ServerCard card;
        const char *title;
    } cases[] = {
        {false, VPNStatus::connected, netherlands, "en", {false, "Germany", "DE", false}, "Germany"},
        {false, VPNStatus::disconnected, {}, "ru", {false, "Германия", "DE", false}, "Германия"},
        {false, VPNStatus::disconnected, {}, "tr", {false, "Deutschland", "DE", false}, "Deutschland"},
        {true, VPNStatus::connected, netherlands, "en", {true, "Netherlands", "NL", false}, "Auto · Netherlands"},
        {true, VPNStatus::connecting, netherlands, "en", {true, "", "", true}, "Auto"},
        {true, VPNStatus::connected, {}, "en", {true, "", "", true}, "Auto"},
        {true, VPNStatus::disconnected, {}, "en", {true, "", "", true}, "Auto"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const ServerCard card = serverCard(chosen, c.isAuto, c.status, c.autoCountry, QString::fromLatin1(c.language));
        EXPECT_EQ(card, c.card);
        // The title is built from the finished card, whose country name is already in the case's
        // language. That is why the Russian row keeps "Германия" although the English texts are
        // passed here.
        EXPECT_EQ(serverCardTitle(card, english()), QString::fromUtf8(c.title));
    }
}

} // namespace
} // namespace orlix
