/*
 * Decides whether a failed VPN permission request was a refusal to be expected or a real fault.
 * The error is rethrown to reach its platform type, then judged by its code, and for one general
 * code by a search of its text for known phrases. Anything else counts as unexpected.
 */
#include "app/services/vpn_trace/vpn_permission_error_classifier.h"

#include "platform/api/engine_error.h"
#include "platform/api/platform_error.h"

#include <QStringList>

#include <algorithm>

namespace orlix {

bool VpnPermissionErrorClassifier::isExpectedDeviceError(const std::exception_ptr &error)
{
    // Entries must be lower case, because the text they are sought in is lowered first.
    static const QStringList refusals{
        QStringLiteral("permission denied"),
        QStringLiteral("not authorized"),
        QStringLiteral("authorization denied"),
        QStringLiteral("user denied"),
        QStringLiteral("user canceled"),
        QStringLiteral("user cancelled"),
        QStringLiteral("ossystemextensionerrordomain 10"),
        QStringLiteral("ossystemextensionerrordomain 11"),
        QStringLiteral("ossystemextensionerrordomain 13"),
        QStringLiteral("singboxsystemextension 2"),
        QStringLiteral("timed out waiting for system extension approval"),
    };
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const platform::PlatformError &platformError) {
        // A host that knows the user said no says so by its code.
        if (platform::engineErrorCodeFromName(platformError.code()) == platform::EngineErrorCode::permissionRefused)
            return true;
        // Under any other code the wording is ignored, even if it contains a listed phrase.
        if (platformError.code().toLower() != QLatin1String("vpn_permission_failed"))
            return false;
        // A missing message becomes "null", which matches no entry, so the details can still
        // decide. The message "User Denied" is lowered to "user denied" and matches.
        const QString text =
            (platformError.message().value_or(QStringLiteral("null")) + QLatin1Char(' ') + platformError.detailsText())
                .toLower();
        return std::any_of(refusals.begin(), refusals.end(),
                           [&](const QString &refusal) { return text.contains(refusal); });
    } catch (...) {
        return false;
    }
}

} // namespace orlix
