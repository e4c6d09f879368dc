/*
 * Splits the endpoint operations between two repositories: code import, start-up loading and the
 * recovery link go to the catalogue, probing and base-change notices to the failover.
 */
#include "domain/use_cases/endpoints/endpoint_use_case.h"

#include "domain/repositories/endpoint_connection_repository.h"
#include "domain/repositories/endpoint_repository.h"

namespace orlix {

EndpointUseCase::EndpointUseCase(std::shared_ptr<EndpointRepository> repository,
                                 std::shared_ptr<EndpointConnectionRepository> connection)
    : repository_(std::move(repository)), connection_(std::move(connection))
{
}

bool EndpointUseCase::canImport() const
{
    return repository_->canImport();
}

QCoro::Task<bool> EndpointUseCase::importCode(QString code)
{
    // Returns the repository's own task instead of awaiting it, so no coroutine here holds `this`
    // while the import runs.
    return repository_->importCode(std::move(code));
}

// A step of its own: importCode does not start the probing here, so the caller runs this after an
// import.
QCoro::Task<bool> EndpointUseCase::verifyConnection()
{
    return connection_->verifyAfterImport();
}

QCoro::Task<> EndpointUseCase::initialize()
{
    return repository_->initialize();
}

QMetaObject::Connection EndpointUseCase::listenChanges(QObject *context, std::function<void(const QString &)> listener)
{
    return connection_->listenChanges(context, std::move(listener));
}

QUrl EndpointUseCase::recoveryLink() const
{
    return repository_->recoveryLink();
}

} // namespace orlix
