#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::data {

// The remote configuration and the client-log buffer and upload, as lazy
// singletons: API services, data sources, the batch builder, repositories.
void registerDiagnostics(ServiceLocator &locator);

} // namespace orlix::data
