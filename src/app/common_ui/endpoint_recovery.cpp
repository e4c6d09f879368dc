/*
 * Runs the recovery actions of an error dialog and works out the state its view reads. Pasting
 * reads the clipboard, awaits the import in the store, and ends either in closeRequested() and
 * restored() or in an error key; opening the messenger link ends in the launcher or an error key.
 * Busy and error state combine this object's own fields with the store's flags, and stateChanged()
 * announces changes of either. Once dismissed, the controller stays so, and a late import result
 * is dropped.
 */
#include "app/common_ui/endpoint_recovery.h"

#include "shared/async/spawn.h"
#include "shared/net/user_info.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace orlix::kit {

EndpointRecoveryController::EndpointRecoveryController(EndpointRecoveryPort &store, ClipboardReader readClipboard,
                                                       UrlOpener openUrl, QObject *parent)
    : QObject(parent), store_(&store), readClipboard_(std::move(readClipboard)), openUrl_(std::move(openUrl))
{
    // Done before connecting, so changes signalled by the reset do not reach this object's
    // stateChanged().
    store.reset();
    connect(&store, &EndpointRecoveryPort::changed, this, &EndpointRecoveryController::stateChanged);
}

bool EndpointRecoveryController::busy() const
{
    return busy_ || (store_ && store_->isImporting());
}

QString EndpointRecoveryController::errorKey() const
{
    // The local error hides the store's flags, so each action clears both before it starts.
    if (!localError_.isEmpty())
        return localError_;
    if (store_ && store_->importFailed())
        return QStringLiteral("endpointInvalidCode");
    if (store_ && store_->connectionFailed())
        return QStringLiteral("errorNetworkConnectionMessage");
    return {};
}

bool EndpointRecoveryController::hasTelegram() const
{
    return store_ && store_->telegramUrl().has_value();
}

void EndpointRecoveryController::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    Q_EMIT stateChanged();
}

void EndpointRecoveryController::setLocalError(QString key)
{
    if (localError_ == key)
        return;
    localError_ = std::move(key);
    Q_EMIT stateChanged();
}

void EndpointRecoveryController::dismiss()
{
    if (!shown_)
        return;
    // A running import is not cancelled; pasteCodeAsync() sees this flag when it resumes.
    shown_ = false;
    Q_EMIT stateChanged();
}

void EndpointRecoveryController::pasteCode()
{
    // These checks stand here and not in pasteCodeAsync(), so a caller that awaits the task
    // directly has to make them itself.
    if (busy() || !shown_)
        return;
    spawn(pasteCodeAsync(), QStringLiteral("endpoint recovery: paste code"));
}

QCoro::Task<void> EndpointRecoveryController::pasteCodeAsync()
{
    // The dialog may close (and this object go) while the import runs.
    const QPointer<EndpointRecoveryController> self(this);
    const QPointer<EndpointRecoveryPort> store = store_;
    if (!store)
        co_return;
    setBusy(true);
    setLocalError({});
    store->clearError();

    bool imported = false;
    bool platformFailed = false;
    QString code;
    try {
        code = readClipboard_ ? readClipboard_() : QString();
    } catch (const PlatformFailure &) {
        platformFailed = true;
    }
    // The own flag covers only the clipboard read; during the import busy() rests on the store's
    // isImporting().
    if (shown_)
        setBusy(false);
    if (!platformFailed) {
        try {
            imported = co_await store->importCode(code);
        } catch (const PlatformFailure &) {
            platformFailed = true;
        }
    }
    // After the await this object may be gone, so the weak pointer is tested before any member is
    // touched.
    if (!self || !self->shown_)
        co_return;
    if (imported) {
        Q_EMIT closeRequested();
        // A handler of closeRequested() may delete the controller, hence the second test.
        if (self)
            Q_EMIT restored();
        co_return;
    }
    setBusy(false);
    // A flag raised by the store already gives errorKey() its text, and a local error would cover
    // it. The local key is for failures without a flag, such as an unreadable clipboard.
    if (!store || !(store->importFailed() || store->connectionFailed()))
        setLocalError(QStringLiteral("endpointInvalidCode"));
    Q_EMIT stateChanged();
}

void EndpointRecoveryController::openTelegram()
{
    if (busy() || !shown_ || !store_)
        return;
    store_->clearError();
    setLocalError({});
    const std::optional<QUrl> url = store_->telegramUrl();
    bool opened = false;
    try {
        // The order matters: the launcher is called only for an address that exists and passes the
        // check. No address, a refused link, no launcher, a false answer and a PlatformFailure all
        // end in the same error key.
        opened = url && isOpenableMessengerLink(*url) && openUrl_ && openUrl_(*url);
    } catch (const PlatformFailure &) {
        opened = false;
    }
    if (!opened && shown_)
        setLocalError(QStringLiteral("endpointTelegramError"));
}

bool EndpointRecoveryController::isOpenableMessengerLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || scheme == u"tg") && !carriesUserInfo(url);
}

EndpointRecoveryController::ClipboardReader EndpointRecoveryController::systemClipboard()
{
    return [] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // The exception is caught in pasteCodeAsync(), which then skips the import.
        if (!clipboard)
            throw PlatformFailure("no clipboard");
        return clipboard->text();
    };
}

EndpointRecoveryController::UrlOpener EndpointRecoveryController::systemUrlOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

} // namespace orlix::kit
