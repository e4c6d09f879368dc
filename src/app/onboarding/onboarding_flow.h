#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>

namespace orlix {

// What the greeting and the notification request ask of the start-up flow
// (the splash store): record the consent and go on, open a legal document
// over the page, ask for the notification permission and start again. The
// wiring registers the flow's own.
class OnboardingFlow {
public:
    virtual ~OnboardingFlow() = default;
    virtual void acceptTerms() = 0;
    virtual void openDocument(const QString &contentKey, const QString &title) = 0;
    virtual void allowNotifications() = 0;
};

// The same for the onboarding pages' QML, over the registered flow (none:
// the buttons do nothing).
class OnboardingActions : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OnboardingActions(QObject *parent = nullptr);
    OnboardingActions(std::shared_ptr<OnboardingFlow> flow, QObject *parent = nullptr);

    Q_INVOKABLE void acceptTerms();
    // A consent link by its content key; the document's title is the link's
    // text in the page's language.
    Q_INVOKABLE void openDocument(const QString &contentKey, const QString &language);
    Q_INVOKABLE void allowNotifications();

private:
    std::shared_ptr<OnboardingFlow> flow_;
};

} // namespace orlix
