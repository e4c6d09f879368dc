/*
 * Carries out navigation through the router, and snack bars and dialogs through two hosts the
 * service owns. Deferred work and the router's signal are tied to context_, so neither outlives
 * the service. A dialog is filed under the page that was on top when it opened, and a router
 * change closes the dialogs whose page is gone. The error dialog is a loop over the plain one,
 * guarded by a flag that is cleared on success and failure alike.
 */
#include "app/navigation/app_navigation_service.h"

#include "app/navigation/error_dialog_model.h"
#include "app/router/router.h"
#include "shared/async/shared_future.h"
#include "shared/log/log.h"

#include <QTimer>

#include <stdexcept>

namespace orlix {

namespace {

void soon(QObject *context, std::function<void()> work)
{
    // A zero timer fires from the event loop, not inside this call, and Qt drops it if context is
    // destroyed first.
    QTimer::singleShot(0, context, std::move(work));
}

} // namespace

AppNavigationService::AppNavigationService(FrameScheduler afterFrame)
    : afterFrame_(afterFrame ? std::move(afterFrame) : FrameScheduler(soon))
{
}

AppNavigationService::~AppNavigationService() = default;

void AppNavigationService::setRouter(app::Router *router)
{
    // Without this, changes of the old router would still run the handler below.
    if (router_)
        QObject::disconnect(router_, nullptr, &context_, nullptr);
    router_ = router;
    if (!router)
        return;
    // A go removes the dialogs opened over the pages it replaced; a push
    // keeps them.
    QObject::connect(router, &app::Router::changed, &context_, [this] {
        if (router_)
            dialogs_.keepPages(router_->pageIds());
    });
}

app::Router &AppNavigationService::checkedRouter() const
{
    if (!router_)
        throw std::logic_error("navigation before the router was handed over");
    return *router_;
}

void AppNavigationService::go(const QString &location, const QVariant &extra)
{
    checkedRouter().go(location, extra);
}

void AppNavigationService::push(const QString &location, const QVariant &extra, std::function<void()> then)
{
    checkedRouter().push(location, extra, std::move(then));
}

QString AppNavigationService::location() const
{
    return router_ ? router_->location() : QString();
}

void AppNavigationService::pop()
{
    // The open dialog is the top route.
    if (dialogs_.closeTop())
        return;
    if (router_)
        router_->pop();
}

void AppNavigationService::showSnackBar(const QString &text, SnackBarType type)
{
    if (!viewAttached_) {
        Log::d(QString::fromUtf8(kNoSnackBarContext));
        return;
    }
    if (snackBars_.show(text, type))
        return;
    // The view is up but its snack-bar host is not yet: once more after the
    // frame, and no further.
    afterFrame_(&context_, [this, text, type] { snackBars_.show(text, type); });
}

QCoro::Task<> AppNavigationService::nextFrame()
{
    SharedPromise<void> framed;
    afterFrame_(&context_, [framed]() mutable { framed.setValue(); });
    co_await framed.future();
}

QCoro::Task<> AppNavigationService::showAlertDialog(DialogBuilder builder, bool barrierDismissible)
{
    if (!viewAttached_)
        throw std::runtime_error("no view context to show a dialog in");
    QObject *model = builder ? builder(&dialogs_) : nullptr;
    if (!model)
        throw std::runtime_error("the dialog builder made no dialog");
    const QList<quint64> pages = router_ ? router_->pageIds() : QList<quint64>{};
    // With no router or no pages the dialog is filed under page 0, so the next router change
    // closes it unless 0 is among the page ids.
    SharedFuture<void> closed = dialogs_.open(model, barrierDismissible, pages.isEmpty() ? 0 : pages.last());
    co_await closed;
}

QCoro::Task<> AppNavigationService::showErrorDialog(ErrorDialogRequest request)
{
    if (isErrorDialogShown_)
        co_return;
    isErrorDialogShown_ = true;
    std::exception_ptr failure;
    try {
        for (;;) {
            // Read before the dialog opens, to tell afterwards whether the page changed: opened at
            // /a and closed at /b it may show again, closed at /a it is done.
            const QString before = location();
            auto showing = showAlertDialog(
                [&request](QObject *context) -> QObject * { return new ErrorDialogModel(request, context); });
            co_await std::move(showing);
            if (!request.shouldRepeat || !request.shouldRepeat())
                break;
            if (location() == before)
                break;
            // The dialog went with the old page; it comes back over the new one.
            auto framed = nextFrame();
            co_await std::move(framed);
        }
    } catch (...) {
        // Held until the flag is cleared and onClosed has run, then thrown on to the caller.
        failure = std::current_exception();
    }
    // Cleared before onClosed, so that onClosed can already ask for a new error dialog.
    isErrorDialogShown_ = false;
    if (request.onClosed)
        request.onClosed();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace orlix
