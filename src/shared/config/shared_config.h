/*
 * Declares the process-wide set-up step that Config::init() runs once.
 */
#pragma once

#include "shared/config/config.h"

namespace orlix {

class SharedConfig final : public Config {
public:
    static SharedConfig &instance();

protected:
    QCoro::Task<> config() override;
};

} // namespace orlix
