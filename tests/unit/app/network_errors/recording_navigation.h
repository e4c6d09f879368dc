#pragma once

#include "app/navigation/navigation_service.h"
#include "app/navigation/text_lookup.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace orlix::test {

// A navigation service that only writes down what it was asked to show. Error
// dialogs stay open until the test closes them.
class RecordingNavigation final : public NavigationService {
public:
    void showSnackBar(const QString &text, SnackBarType) override { snackBars << text; }
    QCoro::Task<> showAlertDialog(DialogBuilder, bool) override
    {
        ++alertDialogs;
        co_return;
    }
    void pop() override { ++pops; }
    QCoro::Task<> showErrorDialog(ErrorDialogRequest request) override
    {
        if (errorDialogUp)
            co_return;
        errorDialogUp = true;
        errorDialogs << request;
        co_return;
    }
    bool isErrorDialogShown() const override { return errorDialogUp; }

    // The user closes the open error dialog.
    void closeErrorDialog()
    {
        if (!errorDialogUp)
            return;
        errorDialogUp = false;
        if (errorDialogs.last().onClosed)
            errorDialogs.last().onClosed();
    }

    QStringList snackBars;
    QList<ErrorDialogRequest> errorDialogs;
    bool errorDialogUp = false;
    int alertDialogs = 0;
    int pops = 0;
};

// The English texts, or none while "no view is up".
class EnglishTexts final : public TextLookup {
public:
    const AppLocalizations *table() const override { return viewUp ? AppLocalizations::forLanguage(u"en") : nullptr; }
    bool viewUp = true;
};

} // namespace orlix::test
