#pragma once

#include "shared/exceptions/remote_exception.h"
#include "shared/json/json_fwd.h"

#include <QHash>
#include <QString>

#include <optional>

namespace orlix {

class AppLocalizations;

// The one-line text that stores show for a failed backend call: a known
// backend error key found in the server's message has a text of its own,
// anything else the caller's fallback.
class ParserBackendErrors {
public:
    using Overrides = QHash<QString, QString>;

    // None when nothing is to be shown (a cancelled call).
    static std::optional<QString> parserRemoteError(const RemoteException &failure, const AppLocalizations &texts,
                                                    const QString &fallback, const Overrides &errorCodeOverrides = {});

    // The text for a server message map: its "message" entry, else its
    // "error" entry, searched for the first backend error key.
    static QString parserErrorForLocale(const Json &messages, const AppLocalizations &texts, const QString &fallback,
                                        const Overrides &errorCodeOverrides = {});

    // The first backend error key in a message ("error.user_locked"); none
    // when there is none.
    static std::optional<QString> errorKeyIn(const QString &message);
};

} // namespace orlix
