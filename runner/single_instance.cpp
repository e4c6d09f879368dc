/*
 * Decides through a lock file which process is the instance, and lets a later launch send it one
 * line of text over a local socket. The instance calls acquire and then listen, which refuses
 * without the lock. Requests go from the socket through deliver to the handler, or wait in
 * pendingToken_ until setShowHandler provides one. A later launch uses notifyRunning, which
 * retries until its deadline. Both sides check the token with isAcceptableToken.
 */
#include "runner/single_instance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <utility>

namespace orlix::runner {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kRetryPauseMs = 100;
// The 4 in kMaxRequestSize is the length of this word, so the two change together. With a 512-byte
// token the longest request is 518 bytes.
const QByteArray kShow = QByteArrayLiteral("show");
// "show", a space, the token, the line's end.
constexpr qsizetype kMaxRequestSize = 4 + 1 + SingleInstance::kMaxTokenSize + 1;

} // namespace

QString SingleInstance::defaultFolder()
{
    // XDG_RUNTIME_DIR is the user's own (mode 0700); Qt falls back to a
    // private folder of its own when it is missing.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// lockPath() reads folder_, so folder_ has to stay declared before lock_ in the class: members are
// initialised in that order.
SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)), lock_(lockPath())
{
    // Held for the life of the process: never stale by age, only when the
    // process that holds it is gone.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    if (lock_.isLocked())
        return true;
    // A timeout of 0 makes a single attempt and does not wait for the holder.
    if (lock_.tryLock(0))
        return true;
    switch (lock_.error()) {
    case QLockFile::LockFailedError:
        error_ = QStringLiteral("another instance holds %1").arg(lockPath());
        break;
    case QLockFile::PermissionError:
        error_ = QStringLiteral("%1 cannot be written").arg(lockPath());
        break;
    default:
        error_ = QStringLiteral("%1 cannot be locked").arg(lockPath());
        break;
    }
    return false;
}

// An empty result covers three cases: this process holds the lock, nobody holds it, or locking
// failed for a reason other than a holder.
std::optional<qint64> SingleInstance::runningInstance()
{
    if (lock_.isLocked())
        return std::nullopt;
    if (lock_.tryLock(0)) {
        lock_.unlock();
        return std::nullopt;
    }
    if (lock_.error() != QLockFile::LockFailedError)
        return std::nullopt;
    // Stays 0 if the lock's details cannot be read, so a returned value says that the lock was
    // held, not that the id is usable.
    qint64 pid = 0;
    QString host;
    QString application;
    lock_.getLockInfo(&pid, &host, &application);
    return pid;
}

// Accepts bytes 0x21 to 0x7e. An empty token passes too, so callers test for emptiness themselves.
bool SingleInstance::isAcceptableToken(const QByteArray &token)
{
    return token.size() <= kMaxTokenSize &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool SingleInstance::notifyRunning(const QByteArray &activationToken, std::chrono::milliseconds wait)
{
    QByteArray request = kShow;
    // A space or newline inside the token would break the one-line format. A refused token is left
    // out, and the window is still asked for.
    if (!activationToken.isEmpty() && isAcceptableToken(activationToken))
        request += ' ' + activationToken;
    request += '\n';
    QDeadlineTimer deadline(wait);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketName());
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            socket.write(request);
            // waitForBytesWritten also returns false when nothing is left to write, so an empty
            // buffer counts as written.
            const bool written = socket.waitForBytesWritten(kConnectTimeoutMs) || socket.bytesToWrite() == 0;
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(kConnectTimeoutMs);
            if (written)
                return true;
        }
        // Tested after the attempt, so a `wait` of zero still tries once, and an attempt already
        // under way may run past the deadline.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
}

bool SingleInstance::listen()
{
    // Without the lock, removeServer below could delete the socket of a live instance.
    if (!lock_.isLocked()) {
        error_ = QStringLiteral("only the instance listens");
        return false;
    }
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket file there is a dead instance's.
    QLocalServer::removeServer(socketName());
    if (!server_.listen(socketName())) {
        error_ = server_.errorString();
        return false;
    }
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // One short line is understood; anything longer or else is dropped.
                if (!socket->canReadLine()) {
                    // An incomplete line waits for the next readyRead, but beyond 518 bytes it can
                    // no longer become a valid request.
                    if (socket->bytesAvailable() > kMaxRequestSize)
                        socket->abort();
                    return;
                }
                // A line longer than this limit comes back cut, without its newline, and is
                // dropped below.
                const QByteArray line = socket->readLine(kMaxRequestSize + 1);
                // One request per connection. This leads to disconnected and deleteLater, but the
                // deletion waits for the event loop, so the lambda can finish.
                socket->abort();
                if (!line.endsWith('\n'))
                    return;
                const QByteArray body = line.chopped(1);
                if (body == kShow) {
                    deliver({});
                } else if (body.startsWith(kShow + ' ')) {
                    const QByteArray token = body.mid(kShow.size() + 1);
                    // A token that is not one still asks for the window.
                    deliver(!token.isEmpty() && isAcceptableToken(token) ? token : QByteArray());
                }
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

void SingleInstance::setShowHandler(std::function<void(const QByteArray &)> handler)
{
    onShowRequested_ = std::move(handler);
    if (onShowRequested_ && pendingToken_) {
        // Cleared before the handler runs, so the request is handed over once. Several early
        // requests end in one call with the last token.
        const QByteArray token = *std::exchange(pendingToken_, std::nullopt);
        onShowRequested_(token);
    }
}

void SingleInstance::deliver(const QByteArray &token)
{
    if (onShowRequested_)
        onShowRequested_(token);
    else
        pendingToken_ = token;
}

} // namespace orlix::runner
