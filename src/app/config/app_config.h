#pragma once

#include "shared/config/config.h"

namespace orlix {

// The application package's set-up (its registrations), not the remote
// application configuration.
class AppConfig final : public Config {
public:
    static AppConfig &instance();

protected:
    QCoro::Task<> config() override;
};

} // namespace orlix
