#pragma once

#include <QString>

#include <concepts>
#include <exception>

namespace orlix {

// An error as the log and the error tracker see it: its printed form, and the
// original exception when one was thrown, so a reporter can still inspect it.
struct ErrorObject {
    QString text;
    std::exception_ptr exception;

    static ErrorObject fromText(QString text) { return ErrorObject{std::move(text), {}}; }

    // Our own exception types print through toString(); others through what().
    template <typename E>
    static ErrorObject of(const E &error)
    {
        // clang-format off
        if constexpr (requires { { error.toString() } -> std::convertible_to<QString>; })
            return ErrorObject{error.toString(), std::make_exception_ptr(error)};
        else
            return ErrorObject{QString::fromUtf8(error.what()), std::make_exception_ptr(error)};
        // clang-format on
    }

    // Inside a catch block: describes the exception being handled.
    static ErrorObject fromCurrentException();

    // Describes any stored exception without losing it.
    static ErrorObject fromException(std::exception_ptr error);

    bool operator==(const ErrorObject &other) const { return text == other.text; }
};

} // namespace orlix
