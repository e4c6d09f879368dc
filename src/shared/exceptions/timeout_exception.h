#pragma once

#include <stdexcept>
#include <string>

namespace orlix {

// Raised when awaited work does not finish within its allowed time.
class TimeoutException : public std::runtime_error {
public:
    explicit TimeoutException(const std::string &what) : std::runtime_error(what) {}
};

} // namespace orlix
