#pragma once

#include "app/l10n/app_localizations.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace orlix {

// The picture slot of the greeting: a quarter of the height left for the
// scrolling column, at most 150.
double greetingSlotHeight(double availableHeight);
// The picture slot of the notification request: 30 % of it, at most 200.
double permissionSlotHeight(double availableHeight);

// The greeting's consent sentence as styled text: "By clicking "Accept", you
// confirm … Terms of Use and Privacy Policy." with the accept word in bold
// and the two documents as bold, underlined links named by their content keys
// ("terms", "private-policy"). Every text is escaped.
QString consentText(const AppLocalizations &texts);

// The same for the onboarding pages' QML; bindings pass Texts.localeName.
class OnboardingRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit OnboardingRules(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE double greetingSlotHeight(double availableHeight) const;
    Q_INVOKABLE double permissionSlotHeight(double availableHeight) const;
    Q_INVOKABLE QString consentText(const QString &language) const;
    // The title of the document behind a consent link's key.
    Q_INVOKABLE QString documentTitle(const QString &language, const QString &contentKey) const;
};

} // namespace orlix
