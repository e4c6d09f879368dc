#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class ClientLogService;

// What the screen tracker needs of the router: the path of the last matched
// route (none when nothing matches or routing failed) and its changes.
class ScreenRouteSource {
public:
    virtual ~ScreenRouteSource() = default;
    virtual std::optional<QString> currentRoutePath() const = 0;
    virtual QMetaObject::Connection listenChanges(QObject *context, std::function<void()> listener) = 0;
};

// The route paths whose screens are logged, spelled as the router spells them.
namespace ClientScreenLogConstants {
const QSet<QString> &routes();
}

// Reports each visit to an allow-listed screen to the client log, with the
// screen it came from.
class ClientScreenLogTracker {
public:
    ClientScreenLogTracker(std::shared_ptr<ScreenRouteSource> router, std::shared_ptr<ClientLogService> service);

    // Starts listening and looks at the present route at once; once.
    void initialize();

private:
    void onRouteChanged();

    std::shared_ptr<ScreenRouteSource> router_;
    std::shared_ptr<ClientLogService> service_;
    std::optional<QString> lastScreen_;
    QObject context_;
    bool started_ = false;
};

} // namespace orlix
