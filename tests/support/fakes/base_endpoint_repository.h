#pragma once

#include "domain/repositories/endpoint_repository.h"
#include "support/fakes/unscripted.h"

namespace orlix::test {

// Every call fails the test unless the test's fake overrides it.
class BaseEndpointRepository : public EndpointRepository {
public:
    bool canImport() const override { return unscriptedValue<bool>("EndpointRepository::canImport"); }
    QCoro::Task<bool> importCode(QString) override { return unscripted<bool>("EndpointRepository::importCode"); }
    QCoro::Task<> initialize() override { return unscripted<void>("EndpointRepository::initialize"); }
    QUrl recoveryLink() const override { return unscriptedValue<QUrl>("EndpointRepository::recoveryLink"); }
};

} // namespace orlix::test
