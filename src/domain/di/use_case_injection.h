#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::domain {

// The use cases of the sign-in, VPN settings, main and catalogue areas: each
// made anew on every request, holding its repository's single instance.
void registerUseCases(ServiceLocator &locator);

} // namespace orlix::domain
