#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace orlix::runner {

// SIGTERM, SIGINT and SIGHUP (the session ends, the system shuts down, a
// kill, Ctrl+C in a terminal) as a call on the event loop. The handler itself
// only writes the signal's number into a pipe, which is all a handler may do
// safely; the event loop reads it and calls `onSignal`.
class TerminationSignals final : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False (and nothing installed) when the pipe could not be made.
    bool installed() const { return notifier_ != nullptr; }

private:
    void readSignals();

    std::function<void(int)> onSignal_;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace orlix::runner
