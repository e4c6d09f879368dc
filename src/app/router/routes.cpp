/*
 * Holds the fixed table of pages and answers questions about a path: its route, its title and the
 * form in which its extra reaches the view. Router looks a route up when it makes a stack entry
 * and shapes the extra each time the pages are listed. The title table and viewExtra spell the
 * paths out again, so renaming a route means changing them too. A view's name is turned into the
 * address of its QML file separately, by searching the module's resources.
 */
#include "app/router/routes.h"

#include "app/l10n/app_localizations.h"

#include <QDirIterator>
#include <QHash>
#include <QVariantMap>

namespace orlix::app {

namespace {

// Routes have a page key unless told otherwise; in the table below only the last one goes without.
Route route(const char *path, Shell shell, const char *view, bool noTransition, bool hasPageKey = true)
{
    return Route{QString::fromLatin1(path), shell, QString::fromLatin1(view), noTransition, hasPageKey};
}

// A view name does not identify a route: /settings and /personal_settings both show
// SettingsScreen.
QList<Route> makeRoutes()
{
    return {
        route("/auth", Shell::auth, "AuthPage", true),
        route("/registration", Shell::auth, "RegistrationPage", true),
        route("/forgot_password", Shell::auth, "ForgotPasswordPage", true),
        route("/mail_confirmation", Shell::auth, "MailConfirmationPage", true),
        route("/splash", Shell::none, "SplashPage", false),
        route("/force_update", Shell::none, "ForceUpdatePage", true),
        route("/greeting", Shell::none, "GreetingScreen", false),
        route("/agreement", Shell::none, "DocumentsScreen", true),
        route("/notif_permit", Shell::none, "NotificationsRequestScreen", false),
        route("/developer_settings", Shell::none, "DeveloperView", true),
        route("/home", Shell::inner, "HomeScreen", true),
        route("/servers", Shell::inner, "ListServersScreen", true),
        route("/settings", Shell::inner, "SettingsScreen", true),
        route("/personal_settings", Shell::inner, "SettingsScreen", true),
        route("/settings_route", Shell::main, "SettingsView", true),
        route("/faq", Shell::main, "FAQBodyView", true),
        route("/contact", Shell::main, "ContactsScreen", true),
        route("/about_us", Shell::main, "AboutUsView", true),
        route("/app_logs", Shell::main, "AppLogsView", true),
        route("/v2ray_logs", Shell::main, "EngineLogsView", true),
        route("/account", Shell::main, "AccountView", true),
        route("/refferals", Shell::main, "ReferralView", true),
        route("/connection_history", Shell::main, "ConnectionHistoryView", true),
        route("/connection_history_period", Shell::main, "ConnectionHistoryPeriodView", true),
        route("/device_sessions", Shell::main, "DeviceSessionsView", true),
        route("/language_change", Shell::main, "LanguageChangeView", true),
        route("/recovery_password", Shell::main, "RecoveryPasswordView", true),
        route("/support", Shell::main, "TicketsView", true),
        route("/create_ticket", Shell::main, "CreateTicketView", true),
        route("/ticket_chat", Shell::main, "ChatScreen", true),
        route("/selecte_option_create_ticket", Shell::main, "SelectOptionScreen", true, false),
    };
}

// The value's type is checked, not converted: a number under the key gives the fallback, while an
// empty string is returned as it stands.
QString mapText(const QVariant &extra, const QString &key, const QString &fallback)
{
    if (extra.typeId() != QMetaType::QVariantMap)
        return fallback;
    const QVariant value = extra.toMap().value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

} // namespace

const QList<Route> &routes()
{
    // Built on first use, so callers do not depend on the order in which source files initialise
    // their statics.
    static const QList<Route> table = makeRoutes();
    return table;
}

std::optional<Route> findRoute(const QString &path)
{
    // Paths are compared whole and with case, so "/faq/" or "/FAQ" finds nothing. Of two routes
    // with the same path the second would never be reached.
    for (const Route &candidate : routes())
        if (candidate.path == path)
            return candidate;
    return std::nullopt;
}

// Goes from path to key name and from key name to translated text; if either step finds nothing,
// the title is the program's name.
QString pageTitle(const QString &path, QStringView language)
{
    // Each page's own heading where it has one, else the menu entry that
    // opens it; the splash and the two log pages go by the program's name.
    static const QHash<QString, const char *> keys = {
        {QStringLiteral("/auth"), "auhorisation"},
        {QStringLiteral("/registration"), "registration"},
        {QStringLiteral("/forgot_password"), "forgotPasswordTitle"},
        {QStringLiteral("/mail_confirmation"), "checkEmailTitle"},
        {QStringLiteral("/force_update"), "forceUpdateTitle"},
        {QStringLiteral("/greeting"), "welcome"},
        {QStringLiteral("/agreement"), "termsOfUse"},
        {QStringLiteral("/notif_permit"), "allowPermissionsTitle"},
        {QStringLiteral("/developer_settings"), "developerAccessTitle"},
        {QStringLiteral("/home"), "navigationHome"},
        {QStringLiteral("/servers"), "navigationServers"},
        {QStringLiteral("/settings"), "settingsTitle"},
        {QStringLiteral("/personal_settings"), "navigationAccount"},
        {QStringLiteral("/settings_route"), "settingsTitle"},
        {QStringLiteral("/faq"), "faq"},
        {QStringLiteral("/contact"), "contactTitle"},
        {QStringLiteral("/about_us"), "about"},
        {QStringLiteral("/account"), "account"},
        {QStringLiteral("/refferals"), "refferalTitle"},
        {QStringLiteral("/connection_history"), "connectionHistory"},
        {QStringLiteral("/connection_history_period"), "selectPeriod"},
        {QStringLiteral("/device_sessions"), "myDevices"},
        {QStringLiteral("/language_change"), "language"},
        {QStringLiteral("/recovery_password"), "changePassword"},
        {QStringLiteral("/support"), "support"},
        {QStringLiteral("/create_ticket"), "newTicket"},
        {QStringLiteral("/ticket_chat"), "support"},
        {QStringLiteral("/selecte_option_create_ticket"), "newTicket"},
    };
    const AppLocalizations *table = AppLocalizations::forLanguage(language);
    // An unknown language falls back to English, so that table has to exist.
    if (!table)
        table = AppLocalizations::forLanguage(u"en");
    const char *name = keys.value(path, nullptr);
    // Key names are plain text, so one that the localizations do not know still compiles and shows
    // up only as the program's name in the title. Their spelling has to match exactly, odd ones
    // included.
    const auto key = name ? AppLocalizations::keyFromName(name) : std::nullopt;
    return key ? table->text(*key) : QStringLiteral("OrlixVPN");
}

bool isInMainShell(Shell shell)
{
    // Inner pages count as well, so moving between /home (inner) and /faq (main) keeps the same
    // main scope and whatever it holds.
    return shell == Shell::main || shell == Shell::inner;
}

// Gives three views an extra of a known shape, whatever the caller passed; the stack entry itself
// keeps the original value.
QVariant viewExtra(const QString &path, const QVariant &extra)
{
    // Only a real bool counts: the number 1 or the text "true" gives false.
    if (path == u"/mail_confirmation")
        return extra.typeId() == QMetaType::Bool ? extra.toBool() : false;
    // The map is built anew with just these two entries: an extra holding only a title gets the
    // content key "terms", and an extra that is no map also gets an empty title.
    if (path == u"/agreement")
        return QVariantMap{
            {QStringLiteral("title"), mapText(extra, QStringLiteral("title"), QString())},
            {QStringLiteral("contentKey"), mapText(extra, QStringLiteral("contentKey"), QStringLiteral("terms"))}};
    // The map is unwrapped, so {typeOption: 3} reaches the view as 3; without a map or that entry
    // the view gets an invalid variant, which QML sees as undefined.
    if (path == u"/selecte_option_create_ticket")
        return extra.typeId() == QMetaType::QVariantMap ? extra.toMap().value(QStringLiteral("typeOption"))
                                                        : QVariant();
    // "/force_update" takes the version-check data as it comes; the page
    // shows none for anything else.
    return extra;
}

} // namespace orlix::app

namespace orlix::app {

QUrl viewUrl(const QString &view)
{
    // The module's files do not move while the process runs.
    static const QHash<QString, QUrl> files = [] {
        // Files are keyed by base name alone, whatever their subdirectory, so view names must be
        // unique in the module: a second file of the same name would replace the first.
        QHash<QString, QUrl> found;
        QDirIterator it(QStringLiteral(":/qt/qml/Orlix/App"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The path already begins with a colon, so ":/qt/qml/Orlix/App/HomeScreen.qml" becomes
            // "qrc:/qt/qml/Orlix/App/HomeScreen.qml", stored under "HomeScreen".
            found.insert(it.fileInfo().completeBaseName(), QUrl(QStringLiteral("qrc") + path));
        }
        return found;
    }();
    // An unknown view name gives an empty URL.
    return files.value(view);
}

} // namespace orlix::app
