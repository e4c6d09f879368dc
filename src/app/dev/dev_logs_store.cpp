/*
 * Carries out the copy and clear actions of the developer log screens on the shared log buffer.
 * Copying works at once on a snapshot, while clearing runs as a spawned coroutine that first waits
 * for a confirmation dialog.
 */
#include "app/dev/dev_logs_store.h"

#include "app/dev/dev_log_lines.h"
#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/navigation/navigation_service.h"
#include "shared/async/spawn.h"
#include "shared/log/log_buffer.h"

namespace orlix {

namespace {

// A free function holding its own navigation pointer, so the wait for the dialog does not depend
// on the store.
QCoro::Task<> confirmClear(std::shared_ptr<NavigationService> navigation)
{
    // The dialog's confirm callback and this coroutine share the flag; it stays false unless the
    // callback runs, so a dismissed dialog leaves the log untouched.
    auto accepted = std::make_shared<bool>(false);
    NavigationService::DialogBuilder builder = [accepted](QObject *context) {
        return static_cast<QObject *>(new ConfirmationAlertDialogModel(
            QStringLiteral("Очистить логи"), QStringLiteral("Удалить все записи?"), [accepted] { *accepted = true; },
            context));
    };
    auto showing = navigation->showAlertDialog(std::move(builder), true);
    co_await std::move(showing);
    if (*accepted)
        LogBuffer::instance().clear();
}

} // namespace

DevLogsStore::DevLogsStore(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
}

void DevLogsStore::copyLines(bool engine)
{
    // Text and count both come from this one list, so they agree even if the log grows meanwhile.
    const QList<LogEntry> lines = devlogs::linesOf(LogBuffer::instance().snapshot(), engine);
    // Returning here leaves the clipboard's old content in place.
    if (lines.isEmpty()) {
        dependencies_.navigation->showSnackBar(QStringLiteral("Нет логов"), SnackBarType::Error);
        return;
    }
    dependencies_.setClipboard(devlogs::copiedText(lines));
    const QString unit = engine ? QStringLiteral(" строк скопировано") : QStringLiteral(" записей скопировано");
    dependencies_.navigation->showSnackBar(QString::number(lines.size()) + unit, SnackBarType::Success);
}

void DevLogsStore::requestClear()
{
    spawn(confirmClear(dependencies_.navigation), QStringLiteral("clearing the developer log"));
}

} // namespace orlix
