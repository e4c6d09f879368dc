/*
 * Registers the client-log export service for the process and adds the stores of the log and
 * export screens to the main shell. The factories run later and fetch their collaborators from the
 * locator at that time. The export store gets the service, which reads its log text from
 * ClientLogService, and a chooseFile callback that reaches the save dialog through chooseWith.
 */
#include "app/di/dev_logs_wiring.h"

#include "app/dev/client_log_export_store.h"
#include "app/dev/dev_logs_store.h"
#include "app/navigation/app_navigation_service.h"
#include "app/router/router.h"
#include "app/router/shell_scope.h"
#include "app/services/client_logs/client_log_export_service.h"
#include "app/services/client_logs/client_log_service.h"
#include "platform/api/save_file_chooser.h"
#include "shared/di/service_locator.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QGuiApplication>

namespace orlix::app {

namespace {

// The desktop's save dialog; without one (a build or test without the
// runner's plugins) nothing is chosen.
QCoro::Task<QString> chooseWith(std::shared_ptr<platform::SaveFileChooser> chooser, QString suggestedName)
{
    if (!chooser)
        co_return QString();
    // Both parameters are taken by value, so the coroutine's frame keeps the chooser alive for as
    // long as the dialog is open.
    QFuture<QString> choosing = chooser->chooseSaveFile(QStringLiteral("Сохранить клиентские логи"), suggestedName);
    co_return co_await choosing;
}

void putOnClipboard(const QString &text)
{
    // With no clipboard to write to, the text is dropped and the caller is not told.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

void registerDevLogs(ServiceLocator &locator)
{
    locator.registerLazySingleton<ClientLogExportService>([](ServiceLocator &l) {
        // The buffer is read when the service calls this, not when the service is made. The
        // locator is captured by reference and must outlive the service.
        return std::make_shared<ClientLogExportService>([&l] { return l.get<ClientLogService>()->readBuffer(); });
    });
    // The export service above is registered even without a shell registry; only the two screen
    // stores depend on it.
    const auto shells = locator.getIfRegistered<ShellStores>();
    if (!shells)
        return;
    shells->add(Shell::main, QStringLiteral("devLogsStore"), [&locator](ShellScope &) {
        return std::make_shared<DevLogsStore>(
            DevLogsStore::Dependencies{locator.get<AppNavigationService>(), putOnClipboard});
    });
    shells->add(Shell::main, QStringLiteral("clientLogExportStore"), [&locator](ShellScope &) {
        ClientLogExportStore::Dependencies dependencies;
        dependencies.service = locator.get<ClientLogExportService>();
        dependencies.navigation = locator.get<AppNavigationService>();
        // Looked up when the store is made, and possibly null. chooseWith turns a null chooser
        // into an empty path, so chooseFile can be called either way.
        const auto chooser = locator.getIfRegistered<platform::SaveFileChooser>();
        dependencies.chooseFile = [chooser](QString suggestedName) { return chooseWith(chooser, suggestedName); };
        return std::make_shared<ClientLogExportStore>(std::move(dependencies));
    });
}

} // namespace orlix::app
