#pragma once

#include "shared/record/remote_result.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <expected>
#include <type_traits>

namespace orlix::test {

template <typename T>
inline constexpr bool kIsRemoteResult = false;
template <typename T>
inline constexpr bool kIsRemoteResult<RemoteResult<T>> = true;

// What a base fake answers to a call its test did not script: the test fails
// (naming the call), and the code under test gets a failed result (or the
// type's empty value) so it carries on to the end of the test.
template <typename T>
T unscriptedValue(const char *call)
{
    ADD_FAILURE() << "a call the test did not script: " << call;
    if constexpr (kIsRemoteResult<T>)
        return T(std::unexpect, RemoteExceptionKind::unknown);
    else if constexpr (!std::is_void_v<T>)
        return T{};
}

template <typename T>
QCoro::Task<T> unscripted(const char *call)
{
    if constexpr (std::is_void_v<T>) {
        unscriptedValue<void>(call);
        co_return;
    } else {
        co_return unscriptedValue<T>(call);
    }
}

} // namespace orlix::test
