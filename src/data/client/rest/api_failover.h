#pragma once

#include "shared/config/flavor.h"

#include <QString>

#include <memory>

namespace orlix {

class DevConfig;
class Interceptor;

// What the REST client needs of the API failover: whether it takes part, and
// a fresh interceptor for one client's chain.
class ApiFailover {
public:
    virtual ~ApiFailover() = default;
    virtual bool enabled() const = 0;
    virtual std::shared_ptr<Interceptor> makeInterceptor(std::shared_ptr<DevConfig> devConfig) = 0;
    // The base whose clients take part: the production API base of the build,
    // unless the failover was made with other bases (tests on loopback).
    virtual QString productionBase() const { return ApiBases::production(); }
};

} // namespace orlix
