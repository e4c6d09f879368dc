#pragma once

#include "app/l10n/app_localizations.h"

#include <QLocale>

#include <stdexcept>

namespace orlix {

// Raised for a locale whose language has no table. The application offers only
// the supported languages, so seeing it means a caller passed something it
// should not have.
class UnsupportedLocaleError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the language of `locale` has a table; its country and script do not
// matter, and deprecated language codes count as their replacements.
bool isSupportedLocale(const QLocale &locale);

// The table of the language of `locale` with its canonical code as localeName.
// Throws UnsupportedLocaleError for any other language.
const AppLocalizations &lookupAppLocalizations(const QLocale &locale);

} // namespace orlix
