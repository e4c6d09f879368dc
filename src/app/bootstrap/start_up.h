#pragma once

#include "app/bootstrap/start_up_steps.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace orlix::platform {
class ErrorReporter;
}

namespace orlix::app {

// What the start-up sequence needs from its host.
struct AppRun {
    // Puts the root view into the window; throws when it cannot.
    std::function<void()> showRootView;
    // Hears each step as it begins (tests).
    StepObserver observe;
};

// The time the sequence started, kept until the launch is recorded.
struct LaunchTime {
    QDateTime utc;
};

// `_runMyApp`: from the launch time to the root view. Steps of features not
// built yet keep their place as comments in start_up.cpp.
QList<StartUpStep> runMyAppSteps(const AppRun &run, std::shared_ptr<LaunchTime> launch);
QCoro::Task<> runMyApp(AppRun run);

// Starts the error reporter with the build's DSN and flavour, makes it the
// logging facade's error hook and the capture of fatal errors, then runs the
// sequence. A failing step ends start-up there; its error is reported.
QCoro::Task<> bootstrap(std::shared_ptr<platform::ErrorReporter> reporter, AppRun run);

// The services alone, without a window: AppInitializer.init over the app
// package's configuration.
QCoro::Task<> startUp();

} // namespace orlix::app
