#pragma once

#include <cstdint>

namespace orlix {

// Numbers units of work so that a result arriving after newer work began can be
// recognised as stale and dropped.
class Generation {
public:
    using Value = std::uint64_t;

    Value next() { return ++value_; }
    Value current() const { return value_; }
    bool isCurrent(Value generation) const { return generation == value_; }

private:
    Value value_ = 0;
};

} // namespace orlix
