#pragma once

#include <QDateTime>

namespace orlix {

// The one source of "now". Code with time rules takes a Clock so that tests can
// move time by hand instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime nowUtc() const = 0;
    qint64 nowMs() const { return nowUtc().toMSecsSinceEpoch(); }

    static Clock &system();
};

} // namespace orlix
