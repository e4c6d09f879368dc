/*
 * Caches whether the site link may be opened and announces changes to QML; a tap leads to a
 * confirmation dialog that carries the opener.
 */
#include "app/auth/auth_support.h"

#include "app/navigation/confirmation_alert_dialog_model.h"

namespace orlix {

AuthSupport::AuthSupport(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies)), messages_(dependencies_.navigation, dependencies_.texts)
{
    refresh();
}

void AuthSupport::refresh()
{
    const bool available = dependencies_.siteLinkAvailable && dependencies_.siteLinkAvailable();
    // Signals on a change alone, so a repeated answer leaves QML bindings untouched.
    if (available == hasSiteLink_)
        return;
    hasSiteLink_ = available;
    Q_EMIT hasSiteLinkChanged();
}

void AuthSupport::openSupport()
{
    if (!hasSiteLink_)
        return;
    const QString title = messages_.texts().openSiteTitle();
    const QString message = messages_.texts().openSiteDescription();
    // Copied so that the factory below holds its own values and does not depend on this object.
    std::function<void()> openSite = dependencies_.openSite;
    messages_.showDialog(
        this,
        [title, message, openSite](QObject *context) -> QObject * {
            return new ConfirmationAlertDialogModel(title, message, openSite, context);
        },
        true);
}

} // namespace orlix
