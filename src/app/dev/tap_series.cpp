#include "app/dev/tap_series.h"

namespace orlix {

bool TapSeries::tap(qint64 nowMs)
{
    // A clock that went back starts a new series too.
    if (!startedMs_ || nowMs - *startedMs_ > kWindowMs || nowMs < *startedMs_) {
        startedMs_ = nowMs;
        count_ = 1;
        return false;
    }
    if (++count_ < kTaps)
        return false;
    count_ = 0;
    startedMs_.reset();
    return true;
}

} // namespace orlix
