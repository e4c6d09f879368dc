#pragma once

#include "support/shell_stores_making_nothing.h"
#include "unit/app/account_area/held_user_repository.h"
#include "unit/app/network_errors/recording_navigation.h"

#include "app/di/app_use_cases.h"
#include "app/navigation/app_navigation_service.h"
#include "app/network_errors/network_request_handler.h"
#include "app/router/router.h"
#include "app/router/shell_scope.h"
#include "support/manual_time.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace orlix::test {

// The account-area services over a repository whose replies the test holds
// and gives, the real router and navigation service with a view attached
// (dialogs open, snack bars are written down), English texts and virtual time.
class AccountAreaFixture : public ::testing::Test {
protected:
    AccountAreaFixture();
    ~AccountAreaFixture() override;

    // The top dialog's model, confirmed or cancelled as the view would, and
    // the dialog closed.
    QObject *topDialogModel() const;
    void answerTopDialog(bool confirm);
    int openDialogs() const;
    QString location() const;

    static RemoteException backendError(const char *message, int status = 400);

    std::shared_ptr<HeldUserRepository> repository = std::make_shared<HeldUserRepository>();
    std::shared_ptr<app::AppUseCases> useCases = std::make_shared<app::AppUseCases>();
    std::shared_ptr<app::ShellStores> shells = test::shellStoresMakingNothing();
    std::shared_ptr<app::Router> router;
    std::shared_ptr<AppNavigationService> navigation = std::make_shared<AppNavigationService>();
    std::shared_ptr<EnglishTexts> texts = std::make_shared<EnglishTexts>();
    std::shared_ptr<NetworkRequestHandler> requests;
    ManualTime time;
    QStringList snackBars;
};

// Lets queued work run (dialogs, deleteLater).
void settle();

} // namespace orlix::test
