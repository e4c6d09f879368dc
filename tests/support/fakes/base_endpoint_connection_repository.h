#pragma once

#include "domain/repositories/endpoint_connection_repository.h"
#include "support/fakes/unscripted.h"

namespace orlix::test {

// Every call fails the test unless the test's fake overrides it.
class BaseEndpointConnectionRepository : public EndpointConnectionRepository {
public:
    QCoro::Task<bool> verifyAfterImport() override
    {
        return unscripted<bool>("EndpointConnectionRepository::verifyAfterImport");
    }
    QMetaObject::Connection listenChanges(QObject *, std::function<void(const QString &)>) override
    {
        return unscriptedValue<QMetaObject::Connection>("EndpointConnectionRepository::listenChanges");
    }
};

} // namespace orlix::test
