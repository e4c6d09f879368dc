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

// The push token's keeper (one per process; not a row of the list: the
// notification service and the start-up sequence share it).
std::shared_ptr<PushTokenService> makePushTokenService(ServiceLocator &locator);
// Row 14.
std::shared_ptr<NotificationService> makeNotificationService(ServiceLocator &locator);
// Row 26: starts the language loading and arms the splash flow.
std::shared_ptr<SplashStore> makeSplashStore(ServiceLocator &locator);
// The onboarding pages' actions, carried out by the splash store.
std::shared_ptr<OnboardingFlow> makeOnboardingFlow(ServiceLocator &locator);

} // namespace orlix::app
