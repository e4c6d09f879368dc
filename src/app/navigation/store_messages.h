#pragma once

#include "app/common_ui/app_enums.h"
#include "app/l10n/app_localizations.h"
#include "app/navigation/navigation_service.h"
#include "app/network_errors/parser_backend_errors.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orlix {

class TextLookup;

// What the stores show besides their own state: texts in the view's
// language, error snack bars for failed backend calls, and notice dialogs.
class StoreMessages {
public:
    StoreMessages(std::shared_ptr<NavigationService> navigation, std::shared_ptr<TextLookup> texts);

    // The current view's table, or English while no view is up: a form rule
    // that decides by whether its error text is empty must not pass for want
    // of a view.
    const AppLocalizations &texts() const;
    QString text(TextKey key, const QString &argument = {}) const;

    // The backend's text for the failure, or the fallback, as an error snack
    // bar; nothing for a failure with nothing to show.
    void showRemoteError(const RemoteException &failure, const QString &fallback,
                         const ParserBackendErrors::Overrides &errorCodeOverrides = {}) const;
    void showSnackBar(const QString &text, SnackBarType type = SnackBarType::Error) const;

    // Opens a dialog and returns at once; `onClosed` runs when the dialog
    // closes, unless `context` is gone by then. Without a view nothing opens
    // (logged) and `onClosed` does not run.
    void showDialog(QObject *context, NavigationService::DialogBuilder builder, bool barrierDismissible,
                    std::function<void()> onClosed = {}) const;
    // A notice with a title, a message and one closing button.
    void showNotice(QObject *context, const QString &title, const QString &message,
                    std::function<void()> onClosed = {}) const;
    // The same, whose `onPressed` runs when it closed by its button (not by a
    // click beside it), unless `context` is gone by then.
    void showNoticeWithAction(QObject *context, const QString &title, const QString &message,
                              std::function<void()> onPressed) const;

    NavigationService &navigation() const { return *navigation_; }

private:
    std::shared_ptr<NavigationService> navigation_;
    std::shared_ptr<TextLookup> texts_;
};

} // namespace orlix
