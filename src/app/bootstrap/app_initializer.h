#pragma once

#include "app/bootstrap/start_up_steps.h"

namespace orlix {
class Config;
class ServiceLocator;
} // namespace orlix

namespace orlix::app {

// Brings the services up, in this order: the build's constants, the shared
// package, the push provider's client, the data, domain and app packages (the
// app package asked twice, registered once), the developer log switch and the
// endpoint store.
class AppInitializer {
public:
    explicit AppInitializer(Config &appConfig) : appConfig_(appConfig) {}

    QList<StartUpStep> steps() const;
    QCoro::Task<> init(StepObserver observe = {}) const;

    // The push provider's client with the build's options, automatic
    // initialisation off until a push registration goes ahead. Without a push
    // provider (tests) nothing happens.
    static void firebaseInit(ServiceLocator &locator);

private:
    Config &appConfig_;
};

} // namespace orlix::app
