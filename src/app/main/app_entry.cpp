// The one symbol the runner looks up in libOrlixApp.so.

#include "app/bootstrap/start_up.h"
#include "app/di/configure_injection.h"
#include "app/di/view_wiring.h"
#include "app/main/accessible_quick_types.h"
#include "app/main/after_first_frame.h"
#include "app/main/root_view.h"
#include "app/splash/still_splash.h"
#include "platform/api/error_reporter.h"
#include "platform/api/plugin_registry.h"
#include "platform/api/tray_icon.h"
#include "platform/api/window_control.h"
#include "shared/async/spawn.h"
#include "shared/di/service_locator.h"
#include "shared/log/qt_message_bridge.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "OrlixVPN: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

// Answers 0 when the window has the splash's first frame to show; start-up
// runs once it is on the screen, and the root view follows once the services
// are up.
extern "C" Q_DECL_EXPORT int orlix_app_main(orlix::platform::PluginRegistry *registry, QObject *windowObject)
{
    using namespace orlix;
    // First, so the platform plugins' messages reach the developer log too.
    installQtMessageBridge();
    auto *window = qobject_cast<QQuickWindow *>(windowObject);
    if (!registry || !window)
        return fail(QStringLiteral("the runner handed over no plugin registry or no window"));
    // Before the event loop, which may turn the accessibility layer on.
    app::registerQuickTypesBeforeAccessibility();
    app::ViewServices views;
    try {
        auto &locator = ServiceLocator::instance();
        app::registerPlatformPlugins(locator, *registry);
        views = app::registerViewServices(locator);
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    app::RootViewContext context;
    context.router = views.router;
    context.navigation = views.navigation;
    context.texts = views.texts;
    context.window = registry->get<platform::WindowControl>();
    context.tray = registry->get<platform::TrayIcon>();
    // Two image nodes: neither the QML engine nor the views are loaded for
    // the first frame.
    context.stillSplash = new app::StillSplash(window->contentItem());
    app::AppRun run;
    run.showRootView = [window, context]() mutable {
        // The start-up that runs before the window shows registers it.
        context.endpointRecovery = app::endpointRecoveryOf(ServiceLocator::instance());
        if (const QString error = app::loadRootView(*window, context); !error.isEmpty())
            throw std::runtime_error(("cannot show the window: " + error).toStdString());
    };
    // The services go while the application object still exists: among the
    // static objects at exit their Qt parts would outlive what they need.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { ServiceLocator::instance().reset(); });
    app::afterFirstFrame(*window,
                         [reporter = registry->get<platform::ErrorReporter>(), run = std::move(run)]() mutable {
                             spawn(app::bootstrap(std::move(reporter), std::move(run)), QStringLiteral("start-up"));
                         });
    return 0;
}
