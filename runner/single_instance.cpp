#include "runner/single_instance.h"

#include <QLocalSocket>
#include <QStandardPaths>

namespace orlix::runner {

namespace {

constexpr int kConnectTimeoutMs = 1000;
const QByteArray kShowRequest = QByteArrayLiteral("show\n");

} // namespace

QString SingleInstance::defaultName()
{
    // XDG_RUNTIME_DIR is the user's own (mode 0700); Qt falls back to a
    // private folder of its own when it is missing.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/orlixvpn.instance");
}

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {}

bool SingleInstance::notifyRunning()
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kShowRequest);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> onShowRequested)
{
    onShowRequested_ = std::move(onShowRequested);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed instance answers nobody; it goes.
    if (!server_.listen(name_)) {
        QLocalServer::removeServer(name_);
        if (!server_.listen(name_))
            return false;
    }
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // Only the one request is understood; anything else is ignored.
                if (socket->bytesAvailable() > kShowRequest.size()) {
                    socket->abort();
                    return;
                }
                if (socket->canReadLine() && socket->readLine() == kShowRequest && onShowRequested_)
                    onShowRequested_();
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace orlix::runner
