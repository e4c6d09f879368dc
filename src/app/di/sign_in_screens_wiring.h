#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::app {

// What the sign-in, onboarding, developer and VPN-settings screens read
// beyond the stores of their Parts: the auth shell's support footer, the
// developer gate's and page's environment, and the language store in the
// main shell.
void registerSignInScreens(ServiceLocator &locator);

} // namespace orlix::app
