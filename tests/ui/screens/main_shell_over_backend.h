#pragma once

#include "ui/kit_view.h"

#include "app/di/view_wiring.h"
#include "app/router/shell_scope.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "unit/app/process_locator_test.h"

#include <QNetworkAccessManager>
#include <QProcess>

#include <functional>
#include <memory>

namespace orlix::test {

// The whole application over the devbackend and the simulated engine, signed
// in and on "/home": the main shell's own stores, made by the wiring, drawn by
// one screen at a time in an offscreen view the size of a panel.
class MainShellOverBackend : public ProcessLocatorTest {
protected:
    void addPlugins(platform::PluginRegistry &registry) override;
    void SetUp() override;
    void TearDown() override;

    // Runs after sign-in, before the main shell opens.
    virtual void beforeShell() {}
    // Runs after start-up, just before sign-in.
    virtual void beforeSignIn() {}
    // The address the application is pointed at: the devbackend's own,
    // unless a subclass puts something in between.
    virtual QString applicationAddress() { return address; }
    // Draws the screens (their QML type names) side by side, each the size
    // of a panel, over the main shell's scope.
    void showScreens(const QStringList &screens);
    // The main shell's store of that name.
    QObject *shellStore(const QString &name);
    // The next API request of that method and path fails with `status`.
    void failNext(const QString &method, const QString &apiPath, int status = 500, int count = 1);
    // "METHOD /api/path" of every API request so far.
    QStringList seenRequests();
    // Runs the event loop until `done` or the time runs out; false then.
    bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(20));
    QQuickItem *item(const QString &objectName);

    // More for the devbackend's command line, set before SetUp.
    QStringList backendArguments;
    // How long start-up and sign-in may take each (a slow link needs more).
    std::chrono::milliseconds stepLimit{std::chrono::seconds(20)};
    WarningRecorder recorder;
    app::ViewServices views;
    // What the root view gives the stores for their snack bars and dialogs.
    LocalizedTexts rootTexts;
    std::shared_ptr<platform::SimulatedEngineHost> engine;
    QProcess backend;
    QString address;
    QNetworkAccessManager network;
    std::unique_ptr<KitView> view;
};

} // namespace orlix::test
