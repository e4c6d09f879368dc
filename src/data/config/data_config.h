/*
 * Runs the data package's setup as a process-wide Config step.
 */
#pragma once

#include "shared/config/config.h"

namespace orlix {

class DataConfig final : public Config {
public:
    static DataConfig &instance();

protected:
    QCoro::Task<> config() override;
};

} // namespace orlix
