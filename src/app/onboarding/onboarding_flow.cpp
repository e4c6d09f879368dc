/*
 * Hands button presses from the onboarding pages to the start-up flow, which is fetched once at
 * construction: a flow registered later does not reach an object that already exists.
 */
#include "app/onboarding/onboarding_flow.h"

#include "app/onboarding/onboarding_rules.h"
#include "shared/di/service_locator.h"

namespace orlix {

OnboardingActions::OnboardingActions(QObject *parent)
    : OnboardingActions(ServiceLocator::instance().getIfRegistered<OnboardingFlow>(), parent)
{
}

OnboardingActions::OnboardingActions(std::shared_ptr<OnboardingFlow> flow, QObject *parent)
    : QObject(parent), flow_(std::move(flow))
{
}

void OnboardingActions::acceptTerms()
{
    if (flow_)
        flow_->acceptTerms();
}

void OnboardingActions::openDocument(const QString &contentKey, const QString &language)
{
    // Only the two documents the greeting links to.
    if (!flow_ || (contentKey != u"terms" && contentKey != u"private-policy"))
        return;
    // The title depends on the arguments alone, so a temporary rules object will do; an unknown
    // language gets the English title.
    flow_->openDocument(contentKey, OnboardingRules().documentTitle(language, contentKey));
}

void OnboardingActions::allowNotifications()
{
    if (flow_)
        flow_->allowNotifications();
}

} // namespace orlix
