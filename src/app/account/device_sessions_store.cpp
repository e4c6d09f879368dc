/*
 * Mirrors the service's session state into bindable properties and puts a yes/no dialog in front
 * of the deletions the page requests. State flows one way: the service changes, the bindings
 * re-evaluate, and the notifiers emit the signals that make QML read sessionRows() again. Commands
 * go the other way, from a request method through a coroutine to the service. Those coroutines
 * hold shared pointers to what they need, so work already waiting does not depend on the store.
 */
#include "app/account/device_sessions_store.h"

#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/navigation/navigation_service.h"
#include "app/navigation/text_lookup.h"
#include "app/services/device_sessions/device_sessions_service.h"
#include "shared/async/spawn.h"
#include "shared/log/log.h"
#include "shared/utils/date_utils.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("DeviceSessionsStore");

// The shared pointer is taken by value, so it lives in the coroutine's frame and keeps the service
// alive until the fetch ends, even if the store is gone.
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
    const std::optional<QString> titleText = texts->text(title);
    const std::optional<QString> messageText = texts->text(message);
    const std::optional<QString> yes = texts->text(TextKey::yesButton);
    const std::optional<QString> no = texts->text(TextKey::noButton);
    // All four texts are needed before a dialog is built; one missing is enough to stop, and the
    // action then does not run.
    if (!titleText || !messageText || !yes || !no) {
        Log::w(QStringLiteral("Confirmation skipped: no view is up"), kLogName);
        co_return;
    }
    // Shared between this coroutine and the dialog's callback, so neither relies on the other's
    // lifetime. It starts false: closing the dialog without confirming deletes nothing.
    auto accepted = std::make_shared<bool>(false);
    const QString dialogTitle = *titleText;
    const QString dialogMessage = *messageText;
    const QString yesText = *yes;
    const QString noText = *no;
    NavigationService::DialogBuilder builder = [accepted, dialogTitle, dialogMessage, yesText,
                                                noText](QObject *context) {
        auto *model = new ConfirmationAlertDialogModel(
            dialogTitle, dialogMessage, [accepted] { *accepted = true; }, context);
        model->setButtons(yesText, noText);
        model->setDialogWidth(DeviceSessionsStore::kConfirmationWidth);
        return static_cast<QObject *>(model);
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
    // The bindings capture this raw pointer. dependencies_ is declared before the bound properties
    // and so destroyed after them, which keeps the service alive for as long as they can evaluate.
    const DeviceSessionsService *source = dependencies_.service.get();
    sessions_.setBinding([source] { return source->sessions().value(); });
    deletingIds_.setBinding([source] { return source->deletingIds().value(); });
    isLoading_.setBinding([source] { return source->isLoading().value(); });
    isDeletingOthers_.setBinding([source] { return source->isDeletingOthers().value(); });
    // Built on the store's own mirrors, so a change in one it has read recomputes it. A list with
    // just the current device gives false; the current one plus another gives true once nothing is
    // loading or being deleted.
    canDeleteOthers_.setBinding([this] {
        if (isLoading_.value() || isDeletingOthers_.value() || !deletingIds_.value().isEmpty())
            return false;
        const QList<DeviceSessionModel> sessions = sessions_.value();
        return std::any_of(sessions.cbegin(), sessions.cend(),
                           [](const DeviceSessionModel &session) { return !session.isCurrent; });
    });
    // A row combines a session with its deleting mark, so sessionRowsChanged has to come from both
    // sources. The notifiers are kept as members because destroying one ends its subscription.
    sessionsNotifier_ = sessions_.addNotifier([this] {
        Q_EMIT sessionsChanged();
        Q_EMIT sessionRowsChanged();
    });
    deletingNotifier_ = deletingIds_.addNotifier([this] { Q_EMIT sessionRowsChanged(); });
    requestLoad();
}

QVariantList DeviceSessionsStore::sessionRows() const
{
    const QSet<qint64> deleting = deletingIds_.value();
    QVariantList rows;
    for (const DeviceSessionModel &session : sessions_.value()) {
        // A time that cannot be parsed leaves the text empty but keeps the row; 5 March 2024 in
        // local time becomes "05.03.2024".
        const std::optional<QDateTime> seen = tryParseISODateToLocal(session.lastSeenAt);
        rows << QVariantMap{
            {QStringLiteral("id"), session.id},
            {QStringLiteral("title"), session.title()},
            {QStringLiteral("isCurrent"), session.isCurrent},
            {QStringLiteral("lastLogin"), seen ? seen->date().toString(QStringLiteral("dd.MM.yyyy")) : QString()},
            {QStringLiteral("isDeleting"), deleting.contains(session.id)}};
    }
    return rows;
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
    if (isDeletingOthers_.value() || deletingIds_.value().contains(id))
        co_return;
    std::shared_ptr<DeviceSessionsService> service = dependencies_.service;
    // Captures the service and the id but not this, so the store may go while the dialog is open.
    // confirmThen() holds the action in its frame until the deletion ends.
    std::function<QCoro::Task<>()> action = [service, id] { return service->deleteSession(id); };
    auto confirming = confirmThen(dependencies_.navigation, dependencies_.texts, TextKey::deleteDeviceSessionTitle,
                                  TextKey::deleteDeviceSessionDescription, std::move(action));
    co_await std::move(confirming);
}

QCoro::Task<> DeviceSessionsStore::confirmDeleteOtherSessions()
{
    // This one test covers loading, running deletions and a list without other devices.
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
