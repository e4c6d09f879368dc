#pragma once

#include <memory>

namespace orlix {
class NotificationService;
class OnboardingFlow;
class PushTokenService;
class ServiceLocator;
class SplashStore;
} // namespace orlix

namespace orlix::app {

// The push token's keeper, one per process: the notification service and the
// start-up sequence share it.
std::shared_ptr<PushTokenService> makePushTokenService(ServiceLocator &locator);
// The notification service, which registers the push device.
std::shared_ptr<NotificationService> makeNotificationService(ServiceLocator &locator);
// The splash store; making it starts the language loading and arms the
// splash flow.
std::shared_ptr<SplashStore> makeSplashStore(ServiceLocator &locator);
// The onboarding pages' actions, carried out by the splash store.
std::shared_ptr<OnboardingFlow> makeOnboardingFlow(ServiceLocator &locator);

} // namespace orlix::app
