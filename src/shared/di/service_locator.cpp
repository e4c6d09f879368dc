/*
 * Holds the one process-wide locator and turns mangled type names into readable ones for the
 * registry's error texts.
 */
#include "shared/di/service_locator.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace orlix {

ServiceLocator &ServiceLocator::instance()
{
    static ServiceLocator locator;
    return locator;
}

std::string ServiceLocator::demangle(const char *mangled)
{
    int status = 0;
    // The demangler allocates with malloc, so free must release the result.
    std::unique_ptr<char, void (*)(void *)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

} // namespace orlix
