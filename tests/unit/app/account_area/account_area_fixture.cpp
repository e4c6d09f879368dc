/*
 * Builds the account-area object graph for a test: use cases over one held repository, a router
 * and navigation service that act as if a view were attached, and a request handler that reports
 * through them. Calls go from a service through its use case to the repository, where the test
 * decides the reply, while dialogs and snack bars come back through the navigation service. Dialog
 * work is partly queued, so answers and teardown both let the event loop run.
 */
#include "unit/app/account_area/account_area_fixture.h"

#include "shared/json/json.h"
#include "unit/app/account_area/dialog_answers.h"

#include "app/navigation/snack_bar_host.h"

#include <QCoreApplication>

namespace orlix::test {

AccountAreaFixture::AccountAreaFixture()
{
    const auto held = repository;
    useCases->fetchInviteUsersUseCase = std::make_shared<FetchInviteUsersUseCase>(held);
    useCases->fetchCouponsListUseCase = std::make_shared<FetchCouponsListUseCase>(held);
    useCases->setCouponUseCase = std::make_shared<SetCouponUseCase>(held);
    useCases->fetchTicketsUseCase = std::make_shared<FetchTicketsUseCase>(held);
    useCases->fetchTicketDetailUseCase = std::make_shared<FetchTicketDetailUseCase>(held);
    useCases->createTicketUseCase = std::make_shared<CreateTicketUseCase>(held);
    useCases->fetchTicketMessagesUseCase = std::make_shared<FetchTicketMessagesUseCase>(held);
    useCases->sendMessageToTicketUseCase = std::make_shared<SendMessageToTicketUseCase>(held);
    useCases->fetchConnectionHistoryUseCase = std::make_shared<FetchConnectionHistoryUseCase>(held);
    useCases->fetchDeviceSessionsUseCase = std::make_shared<FetchDeviceSessionsUseCase>(held);
    useCases->deleteDeviceSessionUseCase = std::make_shared<DeleteDeviceSessionUseCase>(held);
    useCases->deleteOtherDeviceSessionsUseCase = std::make_shared<DeleteOtherDeviceSessionsUseCase>(held);

    // The navigation service gets a plain pointer, so the fixture must keep the router alive. It
    // is declared before navigation and therefore destroyed after it.
    router = std::make_shared<app::Router>(shells);
    navigation->setRouter(router.get());
    navigation->setViewAttached(true);
    navigation->snackBars().attach(true);
    QObject::connect(&navigation->snackBars(), &SnackBarHost::showRequested, &navigation->snackBars(),
                     [this](const QString &text, SnackBarType) { snackBars << text; });
    router->go(QStringLiteral("/home"));

    NetworkRequestHandler::Dependencies handler;
    handler.navigation = navigation;
    handler.texts = texts;
    handler.canImportEndpoint = [] { return false; };
    requests = std::make_shared<NetworkRequestHandler>(std::move(handler));
}

AccountAreaFixture::~AccountAreaFixture()
{
    // This runs before the fixture's own members are destroyed, so queued work still finds them.
    // Members of a derived test class are already gone by now.
    settle();
}

QObject *AccountAreaFixture::topDialogModel() const
{
    return topDialogModelOf(navigation->dialogs());
}

void AccountAreaFixture::answerTopDialog(bool confirm)
{
    // A failed assertion in the helper returns from the helper alone, so settling still follows.
    answerTopConfirmation(navigation->dialogs(), confirm);
    settle();
}

int AccountAreaFixture::openDialogs() const
{
    return int(navigation->dialogs().dialogs().size());
}

QString AccountAreaFixture::location() const
{
    return router->location();
}

RemoteException AccountAreaFixture::backendError(const char *message, int status)
{
    return RemoteException(RemoteExceptionKind::serverDefined, status, ServerError(status, Json{{"message", message}}));
}

void settle()
{
    // Work done in one round can queue more, hence the repetition. Five is a fixed bound; nothing
    // here waits for a timer or a later reply.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace orlix::test
