#pragma once

#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/navigation/dialog_host.h"

#include <gtest/gtest.h>

namespace orlix::test {

// The model of the dialog on top, or null.
inline QObject *topDialogModelOf(const DialogHost &dialogs)
{
    const QList<QObject *> open = dialogs.dialogs();
    return open.isEmpty() ? nullptr : qobject_cast<DialogEntry *>(open.last())->model();
}

// Confirms or cancels the confirmation on top as its buttons would, and
// closes it.
inline void answerTopConfirmation(DialogHost &dialogs, bool confirm)
{
    const QList<QObject *> open = dialogs.dialogs();
    ASSERT_FALSE(open.isEmpty()) << "no dialog is open";
    auto *model = qobject_cast<ConfirmationAlertDialogModel *>(qobject_cast<DialogEntry *>(open.last())->model());
    ASSERT_NE(model, nullptr) << "the top dialog is not a confirmation";
    if (confirm)
        model->confirm();
    else
        model->cancel();
    dialogs.close(open.last());
}

} // namespace orlix::test
