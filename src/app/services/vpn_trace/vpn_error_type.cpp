/*
 * Sorts a captured exception into one of a fixed set of names, and separately pulls out the stack
 * it carries. Both functions rethrow the pointer inside a try block and let the catch clauses
 * choose, so a null pointer must be turned away first. Neither lets the rethrown error escape.
 */
#include "app/services/vpn_trace/vpn_error_type.h"

#include "platform/api/platform_error.h"
#include "shared/exceptions/argument_error.h"
#include "shared/exceptions/error_categories.h"
#include "shared/exceptions/state_error.h"
#include "shared/exceptions/timeout_exception.h"

#include <stdexcept>

namespace orlix {

QString vpnErrorTypeName(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("other");
    try {
        // The handlers are tried from top to bottom, so a type derived from another listed one
        // must stand above it.
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return QStringLiteral("TimeoutException");
    } catch (const TlsError &) {
        return QStringLiteral("HandshakeException");
    } catch (const NetworkIoError &) {
        return QStringLiteral("SocketException");
    } catch (const platform::PlatformError &) {
        return QStringLiteral("PlatformException");
    } catch (const FormatError &) {
        return QStringLiteral("FormatException");
    } catch (const ArgumentError &) {
        return QStringLiteral("ArgumentError");
    } catch (const std::invalid_argument &) {
        // std::invalid_argument and std::out_of_range are siblings under std::logic_error, so
        // neither handler would catch the other's errors.
        return QStringLiteral("ArgumentError");
    } catch (const std::out_of_range &) {
        return QStringLiteral("ArgumentError");
    } catch (const StateError &) {
        return QStringLiteral("StateError");
    } catch (...) {
        return QStringLiteral("other");
    }
}

std::optional<StackTrace> stackTraceOf(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const TracedError &traced) {
        return traced.stackTrace();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace orlix
