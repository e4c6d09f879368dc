/*
 * Imports a recovery code and keeps the flags that tell the dialog how it went. One import awaits
 * the service twice, first to import the code and then to check the connection. The store may be
 * destroyed during either wait, so its members are touched afterwards only when the QPointer still
 * holds it.
 */
#include "app/stores/endpoint_store.h"

#include "app/services/endpoints/endpoint_service.h"
#include "shared/state/action_guard.h"

#include <QPointer>

namespace orlix {

EndpointStore::EndpointStore(std::shared_ptr<EndpointService> service, QObject *parent)
    : QObject(parent), service_(std::move(service))
{
}

QCoro::Task<> EndpointStore::initialize()
{
    co_await service_->initialize();
}

bool EndpointStore::canImport() const
{
    return service_->canImport();
}

QUrl EndpointStore::telegramUrl() const
{
    return service_->telegramUrl();
}

QCoro::Task<bool> EndpointStore::importCode(QString code)
{
    {
        // The guard's block closes before the first await, so it groups the three writes without
        // staying open while the coroutine is suspended.
        ActionGuard action;
        isImporting_ = true;
        importFailed_ = false;
        connectionFailed_ = false;
    }
    const QPointer<EndpointStore> self(this);
    // The service outlives this call even if the store does not.
    const std::shared_ptr<EndpointService> service = service_;
    const QString trimmed = code.trimmed();

    std::optional<bool> result;
    std::exception_ptr failure;
    try {
        bool imported = true;
        // The code last accepted would now be refused as not newer; entering
        // it again only repeats the connection check.
        if (!lastImportedCode_ || *lastImportedCode_ != trimmed)
            imported = co_await service->importCode(trimmed);
        // With the store gone, the connection check is skipped and the caller gets the import's
        // own answer.
        if (!self)
            co_return imported;
        if (!imported) {
            importFailed_ = true;
            isImporting_ = false;
            co_return false;
        }
        // Stored before the check, so that a retry after a failed check skips the import.
        lastImportedCode_ = trimmed;
        const bool connected = co_await service->verifyConnection();
        if (self)
            connectionFailed_ = !connected;
        result = connected;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        isImporting_ = false;
    if (failure)
        std::rethrow_exception(failure);
    co_return *result;
}

void EndpointStore::clearError()
{
    ActionGuard action;
    importFailed_ = false;
    connectionFailed_ = false;
}

void EndpointStore::reset()
{
    clearError();
}

} // namespace orlix
