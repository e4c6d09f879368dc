#pragma once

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
};

} // namespace orlix
