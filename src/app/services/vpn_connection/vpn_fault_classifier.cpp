/*
 * Turns engine alerts and thrown exceptions into the text key shown to the user, sometimes with a
 * detail string taken from the engine. Exceptions are sorted by C++ type first; a platform error
 * is then tried by its host code, by its engine error code and at last by the words of its
 * message. Alerts have no type, so they are judged by their words alone, after a check for TUN
 * faults. Two further predicates recognise alerts about cancelled streams and an unavailable
 * command server. No state is kept between calls, so the result depends on the arguments and on
 * the order of the checks.
 */
#include "app/services/vpn_connection/vpn_fault_classifier.h"

#include "platform/api/engine_fault.h"
#include "platform/api/platform_error.h"
#include "shared/exceptions/argument_error.h"
#include "shared/exceptions/error_categories.h"
#include "shared/exceptions/remote_exception.h"
#include "shared/exceptions/timeout_exception.h"
#include "shared/log/error_object.h"

#include <initializer_list>
#include <stdexcept>

namespace orlix {

namespace {

// The match is case-sensitive: callers lower the text first, so a word with a capital letter in
// the list would never match.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// The engine's own words are shown as they are, but not at any length.
constexpr qsizetype kMaxDetails = 300;

std::optional<VpnFaultText> engineHostErrorText(const platform::PlatformError &error)
{
    const QString &code = error.code();
    // Details of another type than QString count as empty, so the version texts below are still
    // returned, only without a detail.
    const QString found = error.details().typeId() == QMetaType::QString ? error.details().toString() : QString();
    if (code == QLatin1String("ENGINE_TOO_OLD"))
        return VpnFaultText{TextKey::vpnEngineTooOld, found.left(64)};
    if (code == QLatin1String("ENGINE_WITHOUT_CLASH_API"))
        return VpnFaultText{TextKey::vpnEngineWithoutClashApi, found.left(64)};
    if (code == QLatin1String("ENGINE_VERSION_UNKNOWN"))
        return VpnFaultText{TextKey::vpnEngineVersionUnknown, {}};
    // Without details this code is not handled here and falls through to the caller's later steps.
    // With 450 characters of details, the first 300 are shown.
    if (code == QLatin1String("CHECK_CONFIG_FAILED") && !found.isEmpty())
        return VpnFaultText{TextKey::vpnConfigInvalidDetails, found.left(kMaxDetails)};
    return std::nullopt;
}

} // namespace

bool VpnFaultClassifier::isBenignCommandStreamCancel(const QString &alert)
{
    const QString text = alert.toLower();
    if (containsAny(text, {"context canceled", "code = canceled", "code = unavailable",
                           "error reading from server: eof", "stream recv"}))
        return true;
    // Both parts are required: "invalid argument" alone could come from a real configuration or
    // system error and must not count as a cancel.
    return text.contains(QLatin1String("rpc error")) && text.contains(QLatin1String("invalid argument"));
}

bool VpnFaultClassifier::isSoftIPCMessage(const QString &alert)
{
    return alert.toLower().contains(QLatin1String("command server unavailable"));
}

// The first matching group wins, so the order decides mixed messages: "parse config: timed out"
// gives vpnConfigInvalid, not vpnConnectionTimeout. `wasConnected` matters only where no specific
// cause is found.
TextKey VpnFaultClassifier::faultErrorMessage(const QString &alert, bool wasConnected)
{
    // Before the configuration's words: the engine's TUN failure reads
    // "configure tun interface: operation not permitted".
    switch (platform::tunFaultOf(alert)) {
    case platform::EngineFault::tunPermission:
        return TextKey::vpnPermissionDenied;
    case platform::EngineFault::tunBusy:
        return TextKey::vpnTunDeviceBusy;
    case platform::EngineFault::tunUnsupported:
        return TextKey::vpnTunUnsupported;
    case platform::EngineFault::tunOther:
        return wasConnected ? TextKey::vpnConnectionInterrupted : TextKey::vpnConnectionFailed;
    case platform::EngineFault::unknown:
        break;
    }
    const QString text = alert.toLower();
    if (containsAny(text, {"permission", "not authorized", "denied", "not permitted"}))
        return TextKey::vpnPermissionDenied;
    if (containsAny(text, {"profile", "config", "json", "parse"}))
        return TextKey::vpnConfigInvalid;
    if (containsAny(text, {"timeout", "timed out", "deadline exceeded"}))
        return TextKey::vpnConnectionTimeout;
    return wasConnected ? TextKey::vpnConnectionInterrupted : TextKey::vpnConnectionFailed;
}

// An empty result means the code says too little by itself, as with startFailed; the caller then
// classifies the message text.
std::optional<TextKey> VpnFaultClassifier::engineErrorMessage(platform::EngineErrorCode code)
{
    using platform::EngineErrorCode;
    switch (code) {
    case EngineErrorCode::engineNotFound:
        return TextKey::vpnEngineNotFound;
    case EngineErrorCode::engineNotRunnable:
        return TextKey::vpnEngineNotRunnable;
    case EngineErrorCode::unsafeBinaryWritable:
        return TextKey::vpnEngineUnsafeWritable;
    case EngineErrorCode::unsafeBinaryLink:
        return TextKey::vpnEngineUnsafeLink;
    case EngineErrorCode::unsafeBinary:
        return TextKey::vpnEngineUnsafe;
    case EngineErrorCode::authorizationToolMissing:
        return TextKey::vpnPkexecMissing;
    case EngineErrorCode::authenticationAgentMissing:
        return TextKey::vpnPolkitAgentMissing;
    case EngineErrorCode::permissionRefused:
        return TextKey::vpnPermissionRefused;
    case EngineErrorCode::permissionRequestFailed:
        return TextKey::vpnPermissionRequestFailed;
    case EngineErrorCode::serviceMissing:
        return TextKey::vpnServiceMissing;
    case EngineErrorCode::serviceUnreachable:
        return TextKey::vpnServiceUnreachable;
    case EngineErrorCode::serviceOwnedByOtherUser:
        return TextKey::vpnServiceOwnedByOtherUser;
    case EngineErrorCode::configurationRefused:
        return TextKey::vpnConfigInvalid;
    case EngineErrorCode::startFailed:
    case EngineErrorCode::notInitialized:
        break;
    }
    return std::nullopt;
}

VpnFaultText VpnFaultClassifier::connectionErrorText(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null gets the general failure
    // text here.
    if (!error)
        return {TextKey::vpnConnectionFailed, {}};
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return {TextKey::vpnConnectionTimeout, {}};
    } catch (const NetworkIoError &) {
        return {TextKey::errorNoInternetMessage, {}};
    } catch (const FormatError &) {
        return {TextKey::vpnConfigInvalid, {}};
    } catch (const ArgumentError &) {
        return {TextKey::vpnConfigInvalid, {}};
    } catch (const std::invalid_argument &) {
        return {TextKey::vpnConfigInvalid, {}};
    } catch (const std::out_of_range &) {
        return {TextKey::vpnConfigInvalid, {}};
    } catch (const platform::PlatformError &platformError) {
        // Goes first because it is the only step here that can carry a detail string; the later
        // ones return a key alone.
        if (auto text = engineHostErrorText(platformError))
            return *text;
        if (const auto code = platform::engineErrorCodeOf(error)) {
            if (const auto message = engineErrorMessage(*code))
                return {*message, {}};
        }
        // Reached when neither code gave a text. Passing false means an unrecognised message reads
        // as a failed connection, not an interrupted one.
        return {faultErrorMessage(ErrorObject::fromException(error).text, false), {}};
    } catch (...) {
        return {faultErrorMessage(ErrorObject::fromException(error).text, false), {}};
    }
}

} // namespace orlix
