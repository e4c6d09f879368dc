/*
 * Fills a plugin registry with the Linux implementations, storing each one under its interface
 * type, and chooses the engine host by EngineHostKind. registerPlatformPlugins passes the kind to
 * makeEngineHost and registers the result as the EngineChannel. engineStopNowOf reads that same
 * entry back, so it belongs after registration. platformPluginOrder repeats the registration order
 * by hand as ids, so a change to one list has to be made in the other as well.
 */
#include "runner/platform_plugins.h"

#include "platform/linux/channel/in_process_method_channel.h"
#include "platform/linux/connectivity/system_connectivity.h"
#include "platform/linux/device_info/linux_device_info.h"
#include "platform/linux/engine/idle_engine_host.h"
#include "platform/linux/engine/process_engine_host.h"
#include "platform/linux/engine/service_engine_host.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "platform/linux/error_reporting/local_error_reporter.h"
#include "platform/linux/keychain/secret_service_keychain.h"
#include "platform/linux/notifications/dbus_local_notifications.h"
#include "platform/linux/push/null_push.h"
#include "platform/linux/save_file/dialog_save_file_chooser.h"
#include "platform/linux/tray/qt_tray_icon.h"
#include "platform/linux/window/qt_window_control.h"

#include <QSystemTrayIcon>

namespace orlix::runner {

namespace {

// The process kind has no test of its own: it is what remains after the others. A new enumerator
// without a branch here would therefore get a ProcessEngineHost.
std::shared_ptr<platform::EngineChannel> makeEngineHost(EngineHostKind engine)
{
    if (engine == EngineHostKind::idle)
        return std::make_shared<platform::IdleEngineHost>();
    if (engine == EngineHostKind::simulated) {
        // The simulated host announces itself in the log when it is made.
        return std::make_shared<platform::SimulatedEngineHost>();
    }
    if (engine == EngineHostKind::service)
        return std::make_shared<platform::ServiceEngineHost>();
    platform::ProcessEngineHostOptions options;
    // The lookup runs during registration, before the host exists, and its result reaches the host
    // through the options.
    options.binaryPath = platform::ProcessEngineHost::locateBinary();
    return std::make_shared<platform::ProcessEngineHost>(options);
}

} // namespace

// The match is exact and case-sensitive, so "Service" or an empty name gives nullopt. So does
// "idle": the enum has that kind, but no name leads to it.
std::optional<EngineHostKind> engineHostKindFromName(const QString &name)
{
    if (name == u"service")
        return EngineHostKind::service;
    if (name == u"process")
        return EngineHostKind::process;
    if (name == u"simulated")
        return EngineHostKind::simulated;
    return std::nullopt;
}

// The window control receives the tray check as a function, not as a result, so it can ask when it
// needs the answer instead of keeping the one from registration.
void registerPlatformPlugins(platform::PluginRegistry &registry, EngineHostKind engine, QWindow &window)
{
    // The numbers are the places of the plugins in the application's list;
    // a place without a line has no Linux half yet (or is never called).
    registry.add<platform::Connectivity>(std::make_shared<platform::SystemConnectivity>());           // 1
    registry.add<platform::DeviceInfo>(std::make_shared<platform::LinuxDeviceInfo>());                // 2
    registry.add<platform::PushCore>(std::make_shared<platform::NullPushCore>());                     // 3
    registry.add<platform::CrashReporter>(std::make_shared<platform::NullCrashReporter>());           // 4
    registry.add<platform::PushMessaging>(std::make_shared<platform::NullPushMessaging>());           // 5
    registry.add<platform::LocalNotifications>(std::make_shared<platform::DBusLocalNotifications>()); // 6
    registry.add<platform::Keychain>(std::make_shared<platform::SecretServiceKeychain>());            // 7
    // Stored under the interface whichever kind was made, which is why engineStopNowOf has to cast
    // to find the concrete host.
    registry.add<platform::EngineChannel>(makeEngineHost(engine));                                    // 8
    // 9. application version, 10. screen
    registry.add<platform::ErrorReporter>( // 11
        std::make_shared<platform::LocalErrorReporter>(platform::LocalErrorReporter::defaultFilePath()));
    // 12. share sheet (never called), 13. key-value preferences (the data
    // package keeps its own file)
    registry.add<platform::TrayIcon>(std::make_shared<platform::QtTrayIcon>()); // 14
    // 15. opening URLs, 16. web view (never called)
    registry.add<platform::WindowControl>(std::make_shared<platform::QtWindowControl>( // 17
        window, [] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    // This plugin and the next have no place number, but they still count in the order that
    // platformPluginOrder returns.
    registry.add<platform::MethodChannel>(std::make_shared<platform::InProcessMethodChannel>());
    registry.add<platform::SaveFileChooser>(std::make_shared<platform::DialogSaveFileChooser>());
}

// Idle and simulated hosts match neither cast and give null, which ProgramEnd tests for before it
// calls stopNow. A new host whose engine runs outside the program needs a branch here, or an
// abrupt end would not tell that engine to stop.
std::shared_ptr<platform::EngineStopNow> engineStopNowOf(const platform::PluginRegistry &registry)
{
    const auto engine = registry.get<platform::EngineChannel>();
    if (const auto process = std::dynamic_pointer_cast<platform::ProcessEngineHost>(engine))
        return process->stopNowHandle();
    if (const auto service = std::dynamic_pointer_cast<platform::ServiceEngineHost>(engine))
        return service->stopNowHandle();
    return nullptr;
}

QStringList platformPluginOrder()
{
    // Ids follow the order of the add calls, not the place numbers: ErrorReporter has place 11 but
    // is the ninth id, because places 9 and 10 register nothing.
    return {
        QString::fromLatin1(platform::Connectivity::kPluginId),
        QString::fromLatin1(platform::DeviceInfo::kPluginId),
        QString::fromLatin1(platform::PushCore::kPluginId),
        QString::fromLatin1(platform::CrashReporter::kPluginId),
        QString::fromLatin1(platform::PushMessaging::kPluginId),
        QString::fromLatin1(platform::LocalNotifications::kPluginId),
        QString::fromLatin1(platform::Keychain::kPluginId),
        QString::fromLatin1(platform::EngineChannel::kPluginId),
        QString::fromLatin1(platform::ErrorReporter::kPluginId),
        QString::fromLatin1(platform::TrayIcon::kPluginId),
        QString::fromLatin1(platform::WindowControl::kPluginId),
        QString::fromLatin1(platform::MethodChannel::kPluginId),
        QString::fromLatin1(platform::SaveFileChooser::kPluginId),
    };
}

} // namespace orlix::runner
