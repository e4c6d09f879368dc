/*
 * Computes the picture slots' heights and builds the translated consent sentence and document
 * titles. The QML singleton forwards to free functions of the same names, first turning a language
 * into its text table where texts are needed.
 */
#include "app/onboarding/onboarding_rules.h"

#include <QtMath>

namespace orlix {

namespace {

double bounded(double value, double most)
{
    // NaN and infinity give 0 as well, not the upper limit.
    if (!qIsFinite(value) || value <= 0)
        return 0;
    return qMin(value, most);
}

const AppLocalizations &tableFor(const QString &language)
{
    const AppLocalizations *table = AppLocalizations::forLanguage(language);
    // The English table must exist, as the fallback is dereferenced.
    return table ? *table : *AppLocalizations::forLanguage(u"en");
}

QString link(const QString &key, const QString &text)
{
    // Both places are filled in one pass, so a "%1" inside a translated text stays as it is.
    return QStringLiteral("<a href=\"%1\"><b><u>%2</u></b></a>").arg(key, text.toHtmlEscaped());
}

} // namespace

double greetingSlotHeight(double availableHeight)
{
    // A height of 400 gives 100; from 600 up it stays 150.
    return bounded(availableHeight / 4, 150);
}

double permissionSlotHeight(double availableHeight)
{
    return bounded(availableHeight * 0.3, 200);
}

QString consentText(const AppLocalizations &texts)
{
    return texts.pushing().toHtmlEscaped() + QStringLiteral(" <b>\"") + texts.accept().toHtmlEscaped() +
           QStringLiteral("\"</b>, ") + texts.youConfirmText().toHtmlEscaped() + u' ' +
           link(QStringLiteral("terms"), texts.termsOfUse()) + u' ' + texts.and_().toHtmlEscaped() + u' ' +
           link(QStringLiteral("private-policy"), texts.privacyPolicy()) + u'.';
}

double OnboardingRules::greetingSlotHeight(double availableHeight) const
{
    // Without the qualifier this method would call itself.
    return orlix::greetingSlotHeight(availableHeight);
}

double OnboardingRules::permissionSlotHeight(double availableHeight) const
{
    return orlix::permissionSlotHeight(availableHeight);
}

QString OnboardingRules::consentText(const QString &language) const
{
    return orlix::consentText(tableFor(language));
}

QString OnboardingRules::documentTitle(const QString &language, const QString &contentKey) const
{
    const AppLocalizations &texts = tableFor(language);
    return contentKey == u"private-policy" ? texts.privacyPolicyTitle() : texts.termsOfUse();
}

} // namespace orlix
