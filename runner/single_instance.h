#pragma once

#include <QLocalServer>
#include <QString>

#include <functional>

namespace orlix::runner {

// One running orlixvpn per user. The first instance listens on a local socket
// in the user's runtime folder (only this user can connect); a later launch
// asks it to show its window and ends. This stands in for reopening the
// application from a dock.
class SingleInstance {
public:
    // The socket of the current user.
    static QString defaultName();

    explicit SingleInstance(QString name = defaultName());

    // True when another instance answered and was asked to show its window.
    bool notifyRunning();
    // Listens for later launches; `onShowRequested` runs for each. False
    // (with the reason in errorString) when the socket cannot be made.
    bool listen(std::function<void()> onShowRequested);
    QString errorString() const { return server_.errorString(); }

private:
    const QString name_;
    QLocalServer server_;
    std::function<void()> onShowRequested_;
};

} // namespace orlix::runner
