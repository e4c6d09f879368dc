#pragma once

#include "app/router/shell_scope.h"

#include <memory>

namespace orlix::test {

// Every store name the views ask each shell for, as the application wires
// them, each making nothing: a test adds the stores it looks at over these,
// and the screens it does not look at stand empty instead of reporting an
// unknown name. The wiring test keeps the names equal to the application's.
inline std::shared_ptr<app::ShellStores> shellStoresMakingNothing()
{
    auto stores = std::make_shared<app::ShellStores>();
    const auto nothing = [](app::ShellScope &) { return std::shared_ptr<QObject>(); };
    for (const char *name : {"authStore", "authSupport"})
        stores->add(app::Shell::auth, QString::fromLatin1(name), nothing);
    for (const char *name :
         {"catalogStore", "clientLogExportStore", "connectionHistoryStore", "devLogsStore", "deviceSessionsStore",
          "homeScreenState", "localeStore", "mainFlowState", "mainStore", "outsideLinksStore", "referralStore",
          "serverListState", "supportStore", "userStore", "vpnStore"})
        stores->add(app::Shell::main, QString::fromLatin1(name), nothing);
    return stores;
}

} // namespace orlix::test
