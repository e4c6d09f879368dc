// The one symbol the runner looks up in libOrlixApp.so.

#include "app/bootstrap/start_up.h"
#include "app/di/configure_injection.h"
#include "app/main/root_view.h"
#include "platform/api/plugin_registry.h"
#include "shared/async/spawn.h"
#include "shared/di/service_locator.h"
#include "shared/log/log.h"

#include <QQuickWindow>

#include <cstdio>
#include <exception>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "OrlixVPN: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

// Answers 0 when the window holds the root view and start-up has begun.
extern "C" Q_DECL_EXPORT int orlix_app_main(orlix::platform::PluginRegistry *registry, QObject *windowObject)
{
    using namespace orlix;
    auto *window = qobject_cast<QQuickWindow *>(windowObject);
    if (!registry || !window)
        return fail(QStringLiteral("the runner handed over no plugin registry or no window"));
    try {
        app::registerPlatformPlugins(ServiceLocator::instance(), *registry);
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    if (const QString error = app::loadRootView(*window); !error.isEmpty())
        return fail(QStringLiteral("cannot show the window: ") + error);
    spawn(app::startUp(), QStringLiteral("start-up"));
    return 0;
}
