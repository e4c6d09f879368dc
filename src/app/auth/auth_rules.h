#pragma once

#include "app/l10n/app_localizations.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace orlix {

// The password reset page's main button. Before any e-mail went out it offers
// the reset; while the resend countdown runs it counts down and takes no taps;
// after it, it offers to send again.
struct ResetButtonState {
    QString text;
    bool disabled = false;
};

ResetButtonState resetButtonState(const AppLocalizations &texts, bool isButtonForgetShowed, bool isTimerFinished,
                                  int secondsRemaining);

// The same for the sign-in pages' QML; bindings pass Texts.localeName.
class AuthRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AuthRules(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString resetButtonText(const QString &language, bool isButtonForgetShowed, bool isTimerFinished,
                                        int secondsRemaining) const;
    Q_INVOKABLE bool resetButtonDisabled(bool isButtonForgetShowed, bool isTimerFinished) const;
};

} // namespace orlix
