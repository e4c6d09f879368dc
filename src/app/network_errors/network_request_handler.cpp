/*
 * Chooses what a failed backend call leads to and keeps the flags that hold back further work
 * meanwhile. present() sorts the failure by kind, and showErrorAlertDialog() builds the dialog
 * with its callbacks. A blocking dialog raises blockingErrorShown, which makes handle() return
 * none without making its request until a dialog callback or clearBlockingErrorShown() lowers it.
 * The flags sit in a shared object, because callbacks and a running sign-in hold them too.
 */
#include "app/network_errors/network_request_handler.h"

#include "app/navigation/navigation_service.h"
#include "app/navigation/text_lookup.h"
#include "shared/async/spawn.h"
#include "shared/exceptions/state_error.h"

namespace orlix {

NetworkRequestHandler::NetworkRequestHandler(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

// These are the kinds for which present() shows a blocking dialog. The two lists are written
// separately and must agree.
bool NetworkRequestHandler::isBlockingKind(RemoteExceptionKind kind)
{
    switch (kind) {
    case RemoteExceptionKind::noInternet:
    case RemoteExceptionKind::network:
    case RemoteExceptionKind::timeout:
    case RemoteExceptionKind::badCertificate:
        return true;
    default:
        return false;
    }
}

QCoro::Task<> NetworkRequestHandler::present(RemoteException failure, OnError onError,
                                             bool useNoInternetErrorForTimeout)
{
    const RemoteExceptionKind kind = failure.kind();
    // Handled before the texts are looked up, so a forced sign-in needs no view.
    if (kind == RemoteExceptionKind::refreshTokenFailed) {
        co_await forceReauth();
        co_return;
    }
    const AppLocalizations *texts = dependencies_.texts ? dependencies_.texts->table() : nullptr;
    if (!texts)
        throw StateError(QStringLiteral("A backend failure cannot be presented: there is no view yet."));

    // Connection failures end in this switch, so `onError` is not called for them.
    switch (kind) {
    case RemoteExceptionKind::noInternet:
    case RemoteExceptionKind::network:
        showErrorAlertDialog(texts->errorNoInternetTitle(), texts->errorNoInternetMessage(), true);
        co_return;
    case RemoteExceptionKind::timeout:
        // The flag changes only the wording; the dialog blocks in both cases.
        if (useNoInternetErrorForTimeout)
            showErrorAlertDialog(texts->errorNoInternetTitle(), texts->errorNoInternetMessage(), true);
        else
            showErrorAlertDialog(texts->errorTimeoutExceptionTitle(), texts->errorTimeoutExceptionMessage(), true);
        co_return;
    case RemoteExceptionKind::badCertificate:
        showErrorAlertDialog(texts->errorNoBackendConnectionTitle(), texts->errorNoBackendConnectionMessage(), true);
        co_return;
    default:
        break;
    }
    if (onError) {
        onError(failure);
        co_return;
    }
    switch (kind) {
    case RemoteExceptionKind::serverDefined:
    case RemoteExceptionKind::serverUndefined:
        showErrorAlertDialog(texts->errorNoBackendConnectionTitle(), texts->errorNetworkConnectionMessage(), false);
        break;
    // A cancelled call shows nothing. With a callback set, this point is not reached: the callback
    // has already received the cancellation.
    case RemoteExceptionKind::cancellation:
        break;
    default:
        showErrorAlertDialog(texts->errorUnknownExceptionTitle(), texts->errorUnknownExceptionMessage(), false);
        break;
    }
}

// One forced sign-in at a time; its guard is cleared also when it fails, and
// the failure goes on to the caller.
QCoro::Task<> NetworkRequestHandler::forceReauth()
{
    // A caller that finds a sign-in running returns at once and does not wait for it: two calls
    // failing together start one sign-in.
    if (flags_->forceReauthRunning || !dependencies_.forceReauth)
        co_return;
    // The local copy keeps the flags alive across the wait, even if the handler itself is
    // destroyed meanwhile.
    auto flags = flags_;
    flags->forceReauthRunning = true;
    std::exception_ptr failure;
    try {
        auto signingOut = dependencies_.forceReauth();
        co_await std::move(signingOut);
    } catch (...) {
        // Kept and rethrown later, so that success and failure both pass the line that clears the
        // guard.
        failure = std::current_exception();
    }
    flags->forceReauthRunning = false;
    if (failure)
        std::rethrow_exception(failure);
}

void NetworkRequestHandler::showErrorAlertDialog(const QString &title, const QString &message, bool blocking)
{
    NavigationService *navigation = dependencies_.navigation.get();
    if (!navigation)
        return;
    // A dialog that will not be shown (another one is up) sets nothing.
    if (blocking && !navigation->isErrorDialogShown())
        flags_->blockingErrorShown = true;

    auto flags = flags_;
    ErrorDialogRequest request;
    request.title = title;
    request.message = message;
    request.onClosed = [flags] { flags->blockingErrorShown = false; };
    // Recovery is offered only on a blocking dialog, and an unset canImportEndpoint counts as no.
    const bool recovery = blocking && dependencies_.canImportEndpoint && dependencies_.canImportEndpoint();
    if (recovery) {
        // Shared by the three callbacks below: shouldRepeat answers true until a dismissal or a
        // restored endpoint sets it.
        auto stop = std::make_shared<bool>(false);
        // Weak, so that the dialog's callback does not keep the navigation service alive; once the
        // service is gone, a dismissal only sets `stop`.
        std::weak_ptr<NavigationService> weakNavigation = dependencies_.navigation;
        request.shouldRepeat = [stop] { return !*stop; };
        request.onDismissRecovery = [stop, weakNavigation] {
            *stop = true;
            if (auto navigationService = weakNavigation.lock())
                navigationService->pop();
        };
        request.onRestored = [stop, flags] {
            *stop = true;
            flags->blockingErrorShown = false;
        };
    }
    spawn(navigation->showErrorDialog(std::move(request)), QStringLiteral("error dialog"));
}

} // namespace orlix
