#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::data {

// The endpoint catalogue and the API failover, as lazy singletons; the
// failover is also registered as the ApiFailover the backend clients take.
void registerEndpointServices(ServiceLocator &locator);

} // namespace orlix::data
