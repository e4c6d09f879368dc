#pragma once

#include "app/l10n/app_localizations.h"

#include <QString>

#include <optional>

namespace orlix {

// The interface texts of the view that messages would appear in. While no
// view is up there is no table, and services show nothing.
class TextLookup {
public:
    virtual ~TextLookup() = default;

    // The table of the current view's language; none without a view.
    virtual const AppLocalizations *table() const = 0;

    // A text by key, with its argument for a message; none without a view.
    std::optional<QString> text(TextKey key, const QString &argument = {}) const
    {
        const AppLocalizations *texts = table();
        if (!texts)
            return std::nullopt;
        return texts->text(key, argument);
    }
};

} // namespace orlix
