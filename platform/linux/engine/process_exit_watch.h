#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace orlix::platform {

// Tells when a process ends, without waking while it runs: a pidfd whose
// descriptor becomes readable at the exit. The engine is no child of ours
// (it outlives us), so QProcess cannot watch it. Kernels without pidfds get a
// slow poll instead.
class ProcessExitWatch final : public QObject {
    Q_OBJECT

public:
    explicit ProcessExitWatch(QObject *parent = nullptr);
    ~ProcessExitWatch() override;

    // Watches `pid` (the previous process, if any, is no longer watched).
    // `exited` is emitted at once, queued, when the process is already gone.
    void watch(qint64 pid);
    void stop();
    bool watching() const { return pid_ != 0; }

Q_SIGNALS:
    void exited(qint64 pid);

private:
    void check();

    qint64 pid_ = 0;
    int pidfd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer poll_;
};

} // namespace orlix::platform
