/*
 * Finishes at once; the co_return alone makes this function a coroutine.
 */
#include "shared/di/configure_injection.h"

namespace orlix::shared {

QCoro::Task<> configureInjection(ServiceLocator &)
{
    co_return;
}

} // namespace orlix::shared
