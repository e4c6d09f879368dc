#pragma once

namespace orlix {
class ServiceLocator;
}

namespace orlix::app {

// The process's own entries. Most are made on first use; the few made at
// registration (the catalogue, notification and language services, the
// language, splash and catalogue stores) run while their list runs, so each
// list keeps its order and every entry they ask for is registered before
// them.

// The request handler of backend failures (one per process), before the
// services that use it.
void registerRequestHandler(ServiceLocator &locator);
// The services, coordinators and use cases the whole process shares, from
// the VPN facade to the language service.
void registerProcessServices(ServiceLocator &locator);
// The view stores the process keeps across shells: the recovery dialog's,
// the main store, the language, splash and catalogue stores, and the
// onboarding flow. After the services, which they are made from.
void registerProcessStores(ServiceLocator &locator);
// The stores of a signed-in or signing-in session, made by each shell when a
// screen first asks: the sign-in store of the auth shell and the account,
// main and main-flow stores of the main shell.
void registerSessionStores(ServiceLocator &locator);

} // namespace orlix::app
