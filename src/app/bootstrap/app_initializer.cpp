/*
 * Lists the service start-up steps and runs them through runSteps, which finishes each one before
 * beginning the next. Plain functions and coroutines are wrapped into the same StartUpStep shape.
 * Services from the locator are looked up when a step runs, not when the list is built, so earlier
 * steps can still register them.
 */
#include "app/bootstrap/app_initializer.h"

#include "app/config/app_config.h"
#include "app/stores/endpoint_store.h"
#include "data/config/data_config.h"
#include "data/dev/dev_config.h"
#include "domain/config/domain_config.h"
#include "platform/api/push_provider.h"
#include "shared/config/build_config.h"
#include "shared/config/env_constants.h"
#include "shared/config/shared_config.h"
#include "shared/di/service_locator.h"

namespace orlix::app {

namespace {

QCoro::Task<> awaitConfig(Config &config)
{
    co_await config.init();
}

// Keeps a reference, not a copy: the Config must live until the step has run.
StartUpStep configStep(const char *name, Config &config)
{
    return {QString::fromLatin1(name), [&config] { return awaitConfig(config); }};
}

StartUpStep syncStep(const char *name, std::function<void()> work)
{
    // The capture belongs to the closure, not to the coroutine's frame, so the step has to stay
    // alive while its task runs.
    return {QString::fromLatin1(name), [work = std::move(work)]() -> QCoro::Task<> {
                work();
                co_return;
            }};
}

QCoro::Task<> initDevConfig()
{
    auto devConfig = ServiceLocator::instance().get<DevConfig>();
    co_await devConfig->init();
}

QCoro::Task<> initEndpointStore()
{
    auto store = ServiceLocator::instance().get<EndpointStore>();
    co_await store->initialize();
}

} // namespace

// The steps refer to the Config behind appConfig_ and not to this object, so the list may outlive
// the initializer.
QList<StartUpStep> AppInitializer::steps() const
{
    // The portrait-up orientation request has no meaning on the desktop.
    return {
        syncStep("EnvConstants.init", &EnvConstants::init),
        configStep("SharedConfig", SharedConfig::instance()),
        syncStep("firebaseInit", [] { firebaseInit(ServiceLocator::instance()); }),
        configStep("DataConfig", DataConfig::instance()),
        configStep("DomainConfig", DomainConfig::instance()),
        configStep("AppConfig", appConfig_),
        configStep("AppConfig.instance", AppConfig::instance()),
        {QStringLiteral("DevConfig.init"), initDevConfig},
        {QStringLiteral("EndpointStore.initialize"), initEndpointStore},
    };
}

QCoro::Task<> AppInitializer::init(StepObserver observe) const
{
    auto running = runSteps(steps(), std::move(observe));
    co_await std::move(running);
}

void AppInitializer::firebaseInit(ServiceLocator &locator)
{
    // The two push interfaces are checked separately, so either may be absent without affecting
    // the other.
    if (locator.isRegistered<platform::PushCore>())
        locator.get<platform::PushCore>()->initializeApp(
            {QString::fromLatin1(build::pushApiKey), QString::fromLatin1(build::pushAppId),
             QString::fromLatin1(build::pushSenderId), QString::fromLatin1(build::pushProjectId),
             QString::fromLatin1(build::pushStorageBucket)});
    if (locator.isRegistered<platform::PushMessaging>())
        locator.get<platform::PushMessaging>()->setAutoInitEnabled(false);
}

} // namespace orlix::app
