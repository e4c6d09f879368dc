/*
 * Mirrors the device session service into bindable properties for a view and starts its loads and
 * deletions. State flows one way, from the service through bindings into the store, while actions
 * go to the service and show up again through those bindings. The confirm methods put a dialog in
 * front of a deletion, and the request methods start the same tasks for callers that do not wait.
 * Running tasks hold shared pointers to what they use, so they do not depend on the store staying
 * alive.
 */
#include "app/logic/services/device_sessions/device_sessions_store.h"

#include "app/logic/navigation/navigation_service.h"
#include "app/logic/navigation/text_lookup.h"
#include "app/logic/services/device_sessions/device_sessions_service.h"
#include "app/logic/services/vpn/confirmation_alert_dialog_model.h"
#include "shared/async/spawn.h"
#include "shared/log/log.h"

#include <QPointer>

#include <algorithm>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("DeviceSessionsStore");

// The service is taken by value: the copy lives in the coroutine frame and keeps the service alive
// until the fetch ends, even if the store is destroyed meanwhile.
QCoro::Task<> fetchSessions(std::shared_ptr<DeviceSessionsService> service)
{
    auto fetching = service->fetch();
    co_await std::move(fetching);
}

QCoro::Task<> deleteOne(std::shared_ptr<DeviceSessionsService> service, qint64 id)
{
    auto deleting = service->deleteSession(id);
    co_await std::move(deleting);
}

// Shows the confirmation; once it closed confirmed, runs `action`. Nothing
// without a view (logged).
QCoro::Task<> confirmThen(std::shared_ptr<NavigationService> navigation, std::shared_ptr<TextLookup> texts,
                          TextKey title, TextKey message, std::function<QCoro::Task<>()> action)
{
    // Both texts are fetched before the dialog opens, so a missing one ends the whole action
    // instead of showing half a question.
    const std::optional<QString> titleText = texts->text(title);
    const std::optional<QString> messageText = texts->text(message);
    if (!titleText || !messageText) {
        Log::w(QStringLiteral("Confirmation skipped: no view is up"), kLogName);
        co_return;
    }
    // Shared between this coroutine and the dialog's confirm callback. It stays false when the
    // dialog closes in another way, and then the action does not run.
    auto accepted = std::make_shared<bool>(false);
    const QString dialogTitle = *titleText;
    const QString dialogMessage = *messageText;
    NavigationService::DialogBuilder builder = [accepted, dialogTitle, dialogMessage](QObject *context) {
        return static_cast<QObject *>(new ConfirmationAlertDialogModel(
            dialogTitle, dialogMessage, [accepted] { *accepted = true; }, context));
    };
    auto showing = navigation->showAlertDialog(std::move(builder), true);
    co_await std::move(showing);
    if (!*accepted)
        co_return;
    // The dialog has closed itself by now.
    auto acting = action();
    co_await std::move(acting);
}

} // namespace

DeviceSessionsStore::DeviceSessionsStore(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
    // The bindings capture this raw pointer; the shared pointer in dependencies_ is what keeps it
    // valid.
    const DeviceSessionsService *source = dependencies_.service.get();
    sessions_.setBinding([source] { return source->sessions().value(); });
    deletingIds_.setBinding([source] { return source->deletingIds().value(); });
    isLoading_.setBinding([source] { return source->isLoading().value(); });
    isDeletingOthers_.setBinding([source] { return source->isDeletingOthers().value(); });
    canDeleteOthers_.setBinding([this] {
        // Any running load or deletion blocks ending the others. The binding runs again when a
        // property it has read changes.
        if (isLoading_.value() || isDeletingOthers_.value() || !deletingIds_.value().isEmpty())
            return false;
        const QList<DeviceSessionModel> sessions = sessions_.value();
        // With only the current session in the list, or none at all, this is false; the current
        // one plus one other makes it true.
        return std::any_of(sessions.cbegin(), sessions.cend(),
                           [](const DeviceSessionModel &session) { return !session.isCurrent; });
    });
    // The handle has to be kept, because destroying it ends the notifications.
    sessionsNotifier_ = sessions_.addNotifier([this] { Q_EMIT sessionsChanged(); });
    // Comes last, so that the bindings and the notifier already follow the service when the first
    // load changes it.
    requestLoad();
}

QCoro::Task<> DeviceSessionsStore::load()
{
    return fetchSessions(dependencies_.service);
}

QCoro::Task<> DeviceSessionsStore::deleteSession(qint64 id)
{
    return deleteOne(dependencies_.service, id);
}

QCoro::Task<> DeviceSessionsStore::confirmDelete(qint64 id)
{
    // No dialog opens for a session that is already being ended, alone or together with the
    // others.
    if (isDeletingOthers_.value() || deletingIds_.value().contains(id))
        co_return;
    std::shared_ptr<DeviceSessionsService> service = dependencies_.service;
    // Captures the service and the id, not the store, since the answer may come after the store is
    // gone.
    std::function<QCoro::Task<>()> action = [service, id] { return service->deleteSession(id); };
    auto confirming = confirmThen(dependencies_.navigation, dependencies_.texts, TextKey::deleteDeviceSessionTitle,
                                  TextKey::deleteDeviceSessionDescription, std::move(action));
    co_await std::move(confirming);
}

QCoro::Task<> DeviceSessionsStore::confirmDeleteOtherSessions()
{
    if (!canDeleteOthers_.value())
        co_return;
    std::shared_ptr<DeviceSessionsService> service = dependencies_.service;
    std::function<QCoro::Task<>()> action = [service] { return service->deleteOtherSessions(); };
    auto confirming = confirmThen(dependencies_.navigation, dependencies_.texts, TextKey::deleteOtherSessionsTitle,
                                  TextKey::deleteOtherSessionsDescription, std::move(action));
    co_await std::move(confirming);
}

void DeviceSessionsStore::requestLoad()
{
    spawn(load(), QStringLiteral("loading the device sessions"));
}

void DeviceSessionsStore::requestConfirmDelete(qint64 id)
{
    spawn(confirmDelete(id), QStringLiteral("ending a device session"));
}

void DeviceSessionsStore::requestConfirmDeleteOtherSessions()
{
    spawn(confirmDeleteOtherSessions(), QStringLiteral("ending the other device sessions"));
}

} // namespace orlix
