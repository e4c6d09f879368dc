/*
 * Gives the application one object for importing a recovery code, checking the connection
 * afterwards and following base changes, backed by two shared repositories.
 */
#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QObject;

namespace orlix {

// Forward declarations are enough here because shared_ptr may name an incomplete type; the source
// file includes both definitions before it calls them.
class EndpointConnectionRepository;
class EndpointRepository;

// Joins the endpoint catalogue and the failover for the application; every
// operation forwards unchanged.
class EndpointUseCase {
public:
    EndpointUseCase(std::shared_ptr<EndpointRepository> repository,
                    std::shared_ptr<EndpointConnectionRepository> connection);

    bool canImport() const;
    QCoro::Task<bool> importCode(QString code);
    QCoro::Task<bool> verifyConnection();
    QCoro::Task<> initialize();
    QMetaObject::Connection listenChanges(QObject *context, std::function<void(const QString &)> listener);
    QUrl recoveryLink() const;

private:
    std::shared_ptr<EndpointRepository> repository_;
    std::shared_ptr<EndpointConnectionRepository> connection_;
};

} // namespace orlix
