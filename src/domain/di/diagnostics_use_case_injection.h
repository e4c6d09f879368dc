#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::domain {

// The use cases of the remote configuration and the client logs, each made
// anew on every request.
void registerDiagnosticsUseCases(ServiceLocator &locator);

} // namespace orlix::domain
