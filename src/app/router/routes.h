#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace orlix::app {

// The shells a route sits under. `inner` (the sidebar's four pages) lies
// inside `main`.
enum class Shell { none, auth, main, inner };

// One route of the window.
struct Route {
    QString path;
    Shell shell = Shell::none;
    // The view, a QML file of the module; the page shows a placeholder until
    // the screen is built.
    QString view;
    bool noTransition = false;
    // Only "/selecte_option_create_ticket" goes without one.
    bool hasPageKey = true;
};

// The 31 routes in the router's order. Paths are matched exactly as written,
// including their historic spellings.
const QList<Route> &routes();
std::optional<Route> findRoute(const QString &path);
bool isInMainShell(Shell shell);
// The page's title in the language (a code such as "de"; English for one
// without texts), what a screen reader announces when the page opens; the
// program's name for an unknown path.
QString pageTitle(const QString &path, QStringView language);

// The extras of a route as its view receives them, with the defaults for a
// missing or mistyped extra.
QVariant viewExtra(const QString &path, const QVariant &extra);

// The compiled-in QML file of a view ("SplashPage" → …/SplashPage.qml);
// empty while no screen of that name is built.
QUrl viewUrl(const QString &view);

inline constexpr auto kInitialLocation = "/splash";
inline constexpr int kRedirectLimit = 5;

} // namespace orlix::app
