#pragma once

#include "app/l10n/app_localizations.h"
#include "app/navigation/navigation_service.h"
#include "app/navigation/text_lookup.h"
#include "app/network_errors/parser_backend_errors.h"
#include "shared/log/log.h"

namespace orlix {

// The error snack bar of a failed call a store made: the backend's own text
// when it names a known error, else the store's fallback. Without a view
// there is no language to show it in; it is logged instead.
inline void showRemoteErrorSnackBar(NavigationService &navigation, const TextLookup &texts,
                                    const RemoteException &failure, TextKey fallback,
                                    const ParserBackendErrors::Overrides &errorCodeOverrides = {})
{
    const AppLocalizations *table = texts.table();
    if (!table) {
        Log::w(QStringLiteral("Error snack bar skipped: no view is up"), QStringLiteral("Stores"));
        return;
    }
    const std::optional<QString> text =
        ParserBackendErrors::parserRemoteError(failure, *table, table->text(fallback), errorCodeOverrides);
    if (text)
        navigation.showSnackBar(*text, SnackBarType::Error);
}

} // namespace orlix
