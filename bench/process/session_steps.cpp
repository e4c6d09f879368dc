/*
 * Drives the real application through its own QML objects: signs in, shows the window and
 * connects, or reloads the tickets. Each action starts something and returns at once; a timer then
 * checks a condition until it holds and a line tells the parent. There is one timer and one
 * current step, so a new action replaces a wait that hasn't finished. No step gives up by itself,
 * so the time limit is the parent's.
 */
#include "session_steps.h"

#include "child_side.h"

#include "platform/api/window_control.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>

namespace orlix::bench {

namespace {

// The home screen's status for a tunnel that is up.
constexpr int kConnected = 2;

} // namespace

SessionSteps::SessionSteps(QQuickWindow &window, std::shared_ptr<platform::WindowControl> windowControl, QString email,
                           QString password)
    : window_(window), windowControl_(std::move(windowControl)), email_(std::move(email)),
      password_(std::move(password))
{
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, [this] {
        // A step answers true when it is finished, which stops the timer; false means asking again
        // in 100 ms.
        if (step_ && step_())
            poll_.stop();
    });
}

QVariant SessionSteps::evaluate(const QString &expression)
{
    // The expression runs in the context of the window's first item, so it sees the names that
    // item's QML sees. Before that item exists, or when the expression fails, the result is an
    // invalid value that callers read as "not yet".
    const QList<QQuickItem *> items = window_.contentItem()->childItems();
    QQuickItem *root = items.isEmpty() ? nullptr : items.first();
    QQmlContext *context = root ? qmlContext(root) : nullptr;
    if (!context)
        return {};
    QQmlExpression evaluated(context, root, expression);
    const QVariant value = evaluated.evaluate();
    return evaluated.hasError() ? QVariant() : value;
}

void SessionSteps::pollUntil(std::function<bool()> step)
{
    // Must not be called from inside a step, as the assignment would destroy the function that is
    // still running.
    step_ = std::move(step);
    poll_.start();
}

void SessionSteps::signIn()
{
    pollUntil([this] {
        const QString location = evaluate(QStringLiteral("AppRoot.router.location")).toString();
        if (location != location_) {
            location_ = location;
            say("at " + location.toUtf8());
        }
        // The form is filled in and submitted once; later ticks on the same page only wait for the
        // location to change. A session that opens on /home skips this part.
        if (location == u"/auth" && !submitted_) {
            QObject *auth = object(QStringLiteral("AppRoot.router.authScope.store('authStore')"));
            if (!auth)
                return false;
            QMetaObject::invokeMethod(auth, "setEmailText", Q_ARG(QString, email_));
            QMetaObject::invokeMethod(auth, "setPasswordText", Q_ARG(QString, password_));
            QMetaObject::invokeMethod(auth, "submitLogin");
            submitted_ = true;
            return false;
        }
        if (location != u"/home")
            return false;
        QObject *home = object(QStringLiteral("AppRoot.router.mainScope.store('homeScreenState')"));
        // Being on /home isn't enough: the screen must have finished loading and have a server
        // before the parent may start measuring.
        if (!home || home->property("isLoading").toBool() || !home->property("hasServer").toBool())
            return false;
        say("home");
        return true;
    });
}

void SessionSteps::showAndConnect()
{
    windowControl_->show();
    QObject *home = object(QStringLiteral("AppRoot.router.mainScope.store('homeScreenState')"));
    if (!home) {
        say("error the home screen's store is gone");
        return;
    }
    QMetaObject::invokeMethod(home, "pressConnectButton");
    // The store may be destroyed while the timer runs. The pointer then turns null and the step
    // keeps answering false.
    QPointer<QObject> guarded(home);
    pollUntil([guarded] {
        if (!guarded)
            return false;
        // Status and address may not change together, so both are awaited and the line never lacks
        // its address.
        if (guarded->property("status").toInt() != kConnected || guarded->property("address").toString().isEmpty())
            return false;
        say("connected " + guarded->property("address").toString().toUtf8());
        return true;
    });
}

void SessionSteps::reloadTickets()
{
    QObject *support = object(QStringLiteral("AppRoot.router.mainScope.store('supportStore')"));
    if (!support) {
        say("error the support store is gone");
        return;
    }
    QMetaObject::invokeMethod(support, "requestRefreshTickets");
    QPointer<QObject> guarded(support);
    pollUntil([guarded] {
        // Only the end of loading is checked, not its success, so a request answered with an error
        // also counts as reloaded, which the first-error bench relies on.
        if (!guarded || guarded->property("isLoadingTickets").toBool())
            return false;
        say("reloaded");
        return true;
    });
}

} // namespace orlix::bench
