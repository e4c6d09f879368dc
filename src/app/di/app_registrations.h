#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::app {

// The application package's list, row by row in its fixed order. The order
// matters for the entries made at registration: they are made while the list
// runs, in this order, and their dependencies must already be registered.
// A row whose service is not built yet keeps its place as a comment in
// app_registrations.cpp; whoever builds it fills the row in there.

// Rows 1 to 3: the VPN facade, the developer-password check and the screen
// tracker.
void registerHandWritten(ServiceLocator &locator);
// Rows 4 to 28.
void registerGenerated(ServiceLocator &locator);
// The request handler of backend failures (one per process), before the rows
// that use it.
void registerRequestHandler(ServiceLocator &locator);

} // namespace orlix::app
