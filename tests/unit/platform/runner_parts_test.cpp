#include "runner/platform_plugins.h"
#include "runner/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace orlix::runner {
namespace {

TEST(RunnerPlugins, AreRegisteredInTheApplicationsOrder)
{
    QQuickWindow window;
    platform::PluginRegistry registry;
    registerPlatformPlugins(registry, EngineHostKind::simulated, window);
    EXPECT_EQ(registry.registrationOrder(),
              (QStringList{"orlix.connectivity", "orlix.device_info", "orlix.push_core", "orlix.crash_reporting",
                           "orlix.push_messaging", "orlix.local_notifications", "orlix.keychain", "orlix.engine",
                           "orlix.error_reporting", "orlix.tray_icon", "orlix.window_control", "orlix.method_channel",
                           "orlix.save_file_chooser"}));
    EXPECT_EQ(registry.registrationOrder(), platformPluginOrder());
}

TEST(SingleInstance, ALaterLaunchReachesTheFirstAndAStaleSocketIsReplaced)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("instance");
    QFile stale(name); // left by a crashed instance
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance first(name);
    EXPECT_FALSE(SingleInstance(name + "-nobody").notifyRunning());
    int shows = 0;
    ASSERT_TRUE(first.listen([&] { ++shows; })) << first.errorString().toStdString();

    SingleInstance second(name);
    EXPECT_TRUE(second.notifyRunning());
    QDeadlineTimer deadline(5000);
    while (shows == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(shows, 1);
}

} // namespace
} // namespace orlix::runner
