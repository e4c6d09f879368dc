#pragma once

#include <exception>

namespace orlix {

// Base of the system's own exceptions.
class AppException : public std::exception {
public:
    const char *what() const noexcept override { return "AppException"; }
};

} // namespace orlix
