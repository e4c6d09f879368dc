#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

class QQuickWindow;

namespace orlix::platform {
class WindowControl;
}

namespace orlix::bench {

// Signs in and connects the way a person does, through what the screens
// call: the QML root's `AppRoot.router`, its scopes' stores and their
// invokables (nothing of the application is linked into this program; it is
// reached as the views reach it).
class SessionSteps : public QObject {
public:
    SessionSteps(QQuickWindow &window, std::shared_ptr<platform::WindowControl> windowControl, QString email,
                 QString password);

    // On "/auth" types the account into the sign-in store and submits it;
    // says "home" once "/home" is shown and its screen has loaded.
    void signIn();
    // Shows the window as the tray does, presses the connect button and says
    // "connected <address>" once the home screen shows the tunnel up.
    void showAndConnect();
    // Reloads the support tickets as the ticket list's pull does and says
    // "reloaded" once the reply is in (with the backend told to fail it, the
    // client logs the failure with its stack).
    void reloadTickets();

private:
    // An expression in the QML root's context, as a view would write it.
    QVariant evaluate(const QString &expression);
    QObject *object(const QString &expression) { return evaluate(expression).value<QObject *>(); }
    // Checks `step` every 100 ms until it answers true; the timer stops then,
    // so nothing of the benchmark wakes the process while it is measured.
    void pollUntil(std::function<bool()> step);

    QQuickWindow &window_;
    std::shared_ptr<platform::WindowControl> windowControl_;
    const QString email_;
    const QString password_;
    QTimer poll_;
    std::function<bool()> step_;
    QString location_;
    bool submitted_ = false;
};

} // namespace orlix::bench
