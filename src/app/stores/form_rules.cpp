/*
 * Checks form input and answers with the localized error text, where an empty string means the
 * input is accepted.
 */
#include "app/stores/form_rules.h"

#include "shared/utils/text_utils.h"

namespace orlix {

namespace {

constexpr qsizetype kMinPasswordLength = 8;
constexpr qsizetype kMaxPasswordLength = 30;

} // namespace

QString validatePassword(const QString &text, const AppLocalizations &texts)
{
    if (text.isEmpty())
        return texts.emptyField();
    if (text.size() >= kMinPasswordLength && text.size() <= kMaxPasswordLength)
        return {};
    return texts.passwordError();
}

QString validateEmail(const QString &text, const AppLocalizations &texts)
{
    if (text.isEmpty())
        return texts.emptyField();
    return StringValidator::validateEmail(text) ? QString() : texts.emailError();
}

QString validateNewPasswordPair(const QString &password, const QString &repeated, const AppLocalizations &texts)
{
    // Two empty fields are equal and get the empty-field text; "abc" against "abd" gives the
    // mismatch text, though both are also too short.
    return password == repeated ? validatePassword(password, texts) : texts.passwordsNotEquals();
}

} // namespace orlix
