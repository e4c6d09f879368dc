/*
 * Passes each call straight to the shared use case and returns its value, task or connection
 * unchanged, keeping no state of its own. The use case is dereferenced without a check, so the
 * constructor needs a non-null one.
 */
#include "app/services/endpoints/endpoint_service.h"

#include "domain/use_cases/endpoints/endpoint_use_case.h"

namespace orlix {

EndpointService::EndpointService(std::shared_ptr<EndpointUseCase> useCase) : useCase_(std::move(useCase)) {}

bool EndpointService::canImport() const
{
    return useCase_->canImport();
}

QCoro::Task<bool> EndpointService::importCode(QString code)
{
    return useCase_->importCode(std::move(code));
}

QCoro::Task<bool> EndpointService::verifyConnection()
{
    return useCase_->verifyConnection();
}

QCoro::Task<> EndpointService::initialize()
{
    return useCase_->initialize();
}

QMetaObject::Connection EndpointService::listenChanges(QObject *context, std::function<void(const QString &)> listener)
{
    return useCase_->listenChanges(context, std::move(listener));
}

// Serves the use case's recovery link under this name.
QUrl EndpointService::telegramUrl() const
{
    return useCase_->recoveryLink();
}

} // namespace orlix
