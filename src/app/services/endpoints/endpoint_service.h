#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QObject;

namespace orlix {

class EndpointUseCase;

// Hands the endpoint catalogue and the failover to the application; every
// operation forwards to the use case unchanged.
class EndpointService {
public:
    explicit EndpointService(std::shared_ptr<EndpointUseCase> useCase);
    virtual ~EndpointService() = default;

    bool canImport() const;
    QCoro::Task<bool> importCode(QString code);
    QCoro::Task<bool> verifyConnection();
    QCoro::Task<> initialize();
    // Each newly selected API base, delivered in a later turn of the event loop.
    QMetaObject::Connection listenChanges(QObject *context, std::function<void(const QString &)> listener);
    // The support bot's address; empty when the build has none.
    QUrl telegramUrl() const;

private:
    std::shared_ptr<EndpointUseCase> useCase_;
};

} // namespace orlix
