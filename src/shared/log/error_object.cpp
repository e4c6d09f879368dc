/*
 * Describes a stored exception by rethrowing it locally and catching it by type.
 */
#include "shared/log/error_object.h"

#include <stdexcept>

namespace orlix {

ErrorObject ErrorObject::fromCurrentException()
{
    return fromException(std::current_exception());
}

ErrorObject ErrorObject::fromException(std::exception_ptr error)
{
    // Outside a catch block current_exception() is null, and rethrowing null is undefined.
    if (!error)
        return ErrorObject{QStringLiteral("unknown error"), {}};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return ErrorObject{QString::fromUtf8(e.what()), error};
    } catch (...) {
        return ErrorObject{QStringLiteral("unknown error"), error};
    }
}

} // namespace orlix
