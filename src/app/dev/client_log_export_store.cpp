/*
 * Writes the client log to a file the user names and reports the outcome in a snack bar. The
 * export request spawns a coroutine that waits for the save dialog, then hands the path to a
 * second one, which waits for the service's count and picks the message from it. The store may be
 * destroyed during either wait, so each coroutine keeps what it needs afterwards in its own frame.
 */
#include "app/dev/client_log_export_store.h"

#include "app/navigation/navigation_service.h"
#include "app/services/client_logs/client_log_export_service.h"
#include "shared/async/clock.h"
#include "shared/async/spawn.h"
#include "shared/log/log.h"

#include <QPointer>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("ClientLogExportStore");

} // namespace

ClientLogExportStore::ClientLogExportStore(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
    // A missing clock becomes the system one, so exportChosen can use the pointer unchecked.
    if (!dependencies_.clock)
        dependencies_.clock = &Clock::system();
}

QString ClientLogExportStore::suggestedName(const QDateTime &now)
{
    return QStringLiteral("orlixvpn-client-logs-") + now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".json");
}

QCoro::Task<> ClientLogExportStore::exportTo(QString filePath)
{
    // The copies keep both services alive through the wait; nothing after it reads the store's
    // members.
    std::shared_ptr<ClientLogExportService> service = dependencies_.service;
    std::shared_ptr<NavigationService> navigation = dependencies_.navigation;
    int count = 0;
    try {
        auto exporting = service->exportTo(filePath);
        count = co_await std::move(exporting);
    } catch (...) {
        Log::e(QStringLiteral("Client log export failed"), kLogName, ErrorObject::fromCurrentException());
        navigation->showSnackBar(QString::fromUtf8(kFailed), SnackBarType::Error);
        co_return;
    }
    // A count of 0 comes from an export that did not throw, yet it is shown as an error.
    if (count == 0)
        navigation->showSnackBar(QString::fromUtf8(kNothing), SnackBarType::Error);
    else
        navigation->showSnackBar(QString::fromUtf8(kSaved) + QString::number(count), SnackBarType::Success);
}

QCoro::Task<> ClientLogExportStore::exportChosen()
{
    QPointer<ClientLogExportStore> self(this);
    auto choosing = dependencies_.chooseFile(suggestedName(dependencies_.clock->nowUtc()));
    const QString filePath = co_await std::move(choosing);
    // Nothing after the screen has gone.
    if (filePath.isEmpty() || !self)
        co_return;
    auto exporting = self->exportTo(filePath);
    co_await std::move(exporting);
}

void ClientLogExportStore::requestExport()
{
    spawn(exportChosen(), QStringLiteral("exporting the client logs"));
}

} // namespace orlix
