#pragma once

#include "shared/async/shared_future.h"
#include "shared/async/single_flight.h"

#include <QCoroTask>

namespace orlix {

// The set-up of one package (shared, data, domain, app). init() runs config()
// the first time and answers that same future for ever after: while running,
// once done, and once failed (start-up does not retry a failed package).
class Config {
public:
    virtual ~Config() = default;

    SharedFuture<void> init()
    {
        return once_.run([this] { return config(); });
    }

    // Forgets that config() ran, so a test can start up again in one process
    // (the locator must be reset with it).
    void resetForTesting() { once_ = RunOnce<void>(); }

protected:
    virtual QCoro::Task<> config() = 0;

private:
    RunOnce<void> once_;
};

} // namespace orlix
