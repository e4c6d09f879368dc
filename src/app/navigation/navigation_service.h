#pragma once

#include "app/common_ui/app_enums.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QObject;

namespace orlix {

// What the one error dialog of the application is asked to show.
struct ErrorDialogRequest {
    QString title;
    QString message;
    // Called once when the dialog's episode ends, however it ends.
    std::function<void()> onClosed;
    // Asked after each close; true shows the dialog again when the page under
    // it changed meanwhile. Absent: shown once.
    std::function<bool()> shouldRepeat;
    // With both set, the dialog offers the endpoint recovery: the OK action
    // calls onDismissRecovery instead of only closing, and a recovered
    // endpoint calls onRestored after the dialog has closed itself.
    std::function<void()> onDismissRecovery;
    std::function<void()> onRestored;

    bool offersRecovery() const { return bool(onDismissRecovery) && bool(onRestored); }
};

// The part of the navigation service that services outside a view use:
// snack bars, modal dialogs and closing the top route. The views' own
// implementation lives with the router.
class NavigationService {
public:
    // Builds a dialog's view under the view context it is given.
    using DialogBuilder = std::function<QObject *(QObject *context)>;

    virtual ~NavigationService() = default;

    // Never fails: without a view it only logs.
    virtual void showSnackBar(const QString &text, SnackBarType type = SnackBarType::Error) = 0;
    // Completes when the dialog is closed; without a view context it fails.
    virtual QCoro::Task<> showAlertDialog(DialogBuilder builder, bool barrierDismissible = true) = 0;
    // Closes the top route when there is one to close.
    virtual void pop() = 0;

    // The one error dialog: while one is up, a further call returns at once
    // without calling its onClosed.
    virtual QCoro::Task<> showErrorDialog(ErrorDialogRequest request) = 0;
    virtual bool isErrorDialogShown() const = 0;
};

} // namespace orlix
