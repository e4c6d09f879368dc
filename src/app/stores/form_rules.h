#pragma once

#include "app/l10n/app_localizations.h"

#include <QString>

namespace orlix {

// The one password rule of the application, shared by sign-in, registration
// and the password change: empty → "Field is empty"; 8 to 30 UTF-16 units →
// no error (the empty text); any other length → "Check your password".
QString validatePassword(const QString &text, const AppLocalizations &texts);

// The e-mail rule of the forms: empty → "Field is empty"; the strict address
// pattern → no error; anything else → "Check your email".
QString validateEmail(const QString &text, const AppLocalizations &texts);

// The two new-password fields of a change: one text for both, the
// mismatch first.
QString validateNewPasswordPair(const QString &password, const QString &repeated, const AppLocalizations &texts);

} // namespace orlix
