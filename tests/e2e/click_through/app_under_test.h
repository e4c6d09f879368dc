#pragma once

#include "e2e/click_through/screen_driver.h"

#include "platform/api/connectivity.h"
#include "platform/api/plugin_registry.h"
#include "runner/app_library.h"
#include "runner/main_window.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <QJsonObject>

#include <atomic>
#include <functional>
#include <memory>

namespace orlix::test {

// Terms accepted before: start-up goes from the splash to the sign-in (the
// greeting has its own tests).
inline const QJsonObject kTermsAccepted{{QStringLiteral("privacy"), QStringLiteral("false")}};

// A step that did not happen ends the run at once with what was on screen.
#define STEP(done)                                                                                                     \
    do {                                                                                                               \
        if (!(done)) {                                                                                                 \
            ADD_FAILURE() << #done << ": " << driver.lastError().toStdString() << " (picture "                         \
                          << driver.shot(QStringLiteral("failed")).toStdString() << ")";                               \
            endRun(1);                                                                                                 \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

// The network links as a test sets them: the system's own stand-in for a
// cable pulled and plugged in again.
class SwitchableConnectivity final : public platform::Connectivity {
public:
    QFuture<QList<platform::ConnectivityResult>> checkConnectivity() override;
    std::atomic<bool> online{true};
    // How often the application asked.
    std::atomic<int> checks{0};
};

// The application as the runner starts it - the window, the Linux platform
// plugins with the simulated engine, libOrlixApp.so from the build - in this
// process on the X server of the test script, with private XDG folders and
// the devbackend on a loopback port. Each test is one run of the
// application (one test per process, as CTest runs them: the library's
// services live once per process); the test's steps run inside the
// application's event loop.
class AppUnderTest : public ::testing::Test {
protected:
    static constexpr auto kUser = "e2e@orlixvpn.invalid";
    static constexpr auto kPassword = "e2e-password-1";

    void SetUp() override;
    void TearDown() override;

    // Writes the preferences the run starts with (before start()).
    void writePreferences(const QJsonObject &values);
    // POSTs `script` (JSON text) to a control route of the devbackend.
    void control(const QString &route, const QByteArray &script);
    // Loads the library, shows the window and runs `steps` in the event loop;
    // answers the event loop's exit code. `steps` ends the run by quitting
    // (through the application, or `endRun`); a run still going after
    // `limit` ends with code 3.
    int run(const std::function<void(ScreenDriver &)> &steps, std::chrono::seconds limit = std::chrono::seconds(330));
    void endRun(int code = 0);

    std::shared_ptr<SwitchableConnectivity> connectivity = std::make_shared<SwitchableConnectivity>();
    platform::PluginRegistry registry;
    std::unique_ptr<runner::MainWindow> window;
    QProcess backend;
    QString address;

private:
    QTemporaryDir home_;
};

} // namespace orlix::test
