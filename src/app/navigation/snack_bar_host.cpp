/*
 * Passes snack bar requests to the attached view by signal; nothing is queued, so while unattached
 * show returns false.
 */
#include "app/navigation/snack_bar_host.h"

namespace orlix {

void SnackBarHost::attach(bool attached)
{
    if (attached_ == attached)
        return;
    attached_ = attached;
    Q_EMIT attachedChanged();
}

bool SnackBarHost::show(const QString &text, SnackBarType type)
{
    if (!attached_)
        return false;
    Q_EMIT showRequested(text, type);
    return true;
}

} // namespace orlix
