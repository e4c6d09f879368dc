#pragma once

#include <QObject>

#include <functional>

namespace orlix::runner {

// The session bus going away ends the session: the bus tells its clients
// (the local Disconnected signal), and `onGone` is called on the event loop.
// Without a session bus at the start there is nothing to watch.
class SessionBusWatch final : public QObject {
    Q_OBJECT

public:
    explicit SessionBusWatch(std::function<void()> onGone, QObject *parent = nullptr);

    bool watching() const { return watching_; }

private Q_SLOTS:
    void onDisconnected();

private:
    std::function<void()> onGone_;
    bool watching_ = false;
};

} // namespace orlix::runner
