#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace orlix::runner {

// One running orlixvpn per user, and with it one owner of the VPN engine. A
// lock file in the user's runtime folder, held for the life of the process,
// decides which process is the instance; only it may start, adopt or stop
// the engine. Its local socket (only this user can connect) carries a later
// launch's request to show the window, with the launcher's activation token.
class SingleInstance {
public:
    // Longest activation token passed on; a launcher's are far shorter.
    static constexpr qsizetype kMaxTokenSize = 512;

    // The runtime folder of the current user.
    static QString defaultFolder();

    explicit SingleInstance(QString folder = defaultFolder());

    QString lockPath() const { return folder_ + QStringLiteral("/orlixvpn.lock"); }
    QString socketName() const { return folder_ + QStringLiteral("/orlixvpn.instance"); }

    // Takes the lock for as long as this object lives: true when this
    // process is now the instance. A lock left by a process that is gone is
    // taken over.
    bool acquire();
    bool isInstance() const { return lock_.isLocked(); }
    // Whether another process is the instance now, without becoming it: the
    // lock is taken and given back at once when it is free. Its process id
    // when it is.
    std::optional<qint64> runningInstance();

    // Asks the instance to show its window and hands it the activation token
    // (empty for none). The instance may still be starting, so the socket is
    // tried again until `wait` ends. True when the request was delivered.
    bool notifyRunning(const QByteArray &activationToken, std::chrono::milliseconds wait);
    // Listens for later launches (the instance only). Requests that come
    // before a handler is set are kept, the last token with them, and handed
    // to it when it is set.
    bool listen();
    void setShowHandler(std::function<void(const QByteArray &activationToken)> handler);
    QString errorString() const { return error_; }

    // A token as a launcher makes them: printable ASCII without spaces, and
    // not longer than kMaxTokenSize.
    static bool isAcceptableToken(const QByteArray &token);

private:
    void deliver(const QByteArray &token);

    const QString folder_;
    QLockFile lock_;
    QLocalServer server_;
    QString error_;
    std::function<void(const QByteArray &)> onShowRequested_;
    std::optional<QByteArray> pendingToken_;
};

} // namespace orlix::runner
