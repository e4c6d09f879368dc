/*
 * Chooses the reset button's text and disabled state from two flags and a countdown; one QML
 * wrapper looks up the texts by language and reuses that choice, the other needs only the flags.
 */
#include "app/auth/auth_rules.h"

namespace orlix {

ResetButtonState resetButtonState(const AppLocalizations &texts, bool isButtonForgetShowed, bool isTimerFinished,
                                  int secondsRemaining)
{
    if (isButtonForgetShowed)
        return {texts.forgotPasswordButtonTitle(), false};
    if (isTimerFinished)
        return {texts.sendAgain(), false};
    // Negative seconds are shown as 0.
    const QString seconds = QString::number(qMax(0, secondsRemaining));
    return {texts.sendAgain() + u' ' + texts.through() + u' ' + seconds + u' ' + texts.sec(), true};
}

QString AuthRules::resetButtonText(const QString &language, bool isButtonForgetShowed, bool isTimerFinished,
                                   int secondsRemaining) const
{
    const AppLocalizations *texts = AppLocalizations::forLanguage(language);
    // An unknown language falls back to English, whose texts must exist because the pointer is
    // dereferenced next.
    if (!texts)
        texts = AppLocalizations::forLanguage(u"en");
    return resetButtonState(*texts, isButtonForgetShowed, isTimerFinished, secondsRemaining).text;
}

bool AuthRules::resetButtonDisabled(bool isButtonForgetShowed, bool isTimerFinished) const
{
    // Must agree with resetButtonState: disabled only in the countdown case.
    return !isButtonForgetShowed && !isTimerFinished;
}

} // namespace orlix
