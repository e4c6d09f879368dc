#pragma once

#include <QtGlobal>

#include <optional>

namespace orlix {

// The logo's hidden gesture: five taps, the last at most 3 s after the first
// of its series. A tap later than that starts a new series as its first.
class TapSeries {
public:
    static constexpr int kTaps = 5;
    static constexpr qint64 kWindowMs = 3000;

    // Counts a tap at that time; true when it completes a series (which then
    // starts over).
    bool tap(qint64 nowMs);
    int count() const { return count_; }

private:
    int count_ = 0;
    std::optional<qint64> startedMs_;
};

} // namespace orlix
