/*
 * The domain package's configuration step, reached through a single shared instance.
 */
#pragma once

#include "shared/config/config.h"

namespace orlix {

class DomainConfig final : public Config {
public:
    static DomainConfig &instance();

protected:
    QCoro::Task<> config() override;
};

} // namespace orlix
