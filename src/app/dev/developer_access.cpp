/*
 * Opens a password dialog after a quick series of taps and acts on the password typed there. A tap
 * reads the current server before the dialog opens; from then on the password either switches the
 * server, with the dialog left open, or closes the dialog and leads to the developer page. The
 * server switch is a coroutine that may outlive this object, so it checks for that after its wait.
 */
#include "app/dev/developer_access.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/localized_texts.h"
#include "shared/async/clock.h"
#include "shared/async/spawn.h"

#include <QPointer>
#include <QQmlEngine>

namespace orlix {

DeveloperAccess::DeveloperAccess(QObject *parent) : DeveloperAccess(registeredDeveloperEnvironment(), parent) {}

DeveloperAccess::DeveloperAccess(std::shared_ptr<DeveloperEnvironment> environment, QObject *parent)
    : QObject(parent), environment_(std::move(environment))
{
}

void DeveloperAccess::tap()
{
    // Without a password or a clock the tap is not even counted, so the dialog cannot open.
    if (!environment_ || !environment_->hasPassword || !environment_->clock)
        return;
    if (series_.tap(environment_->clock->nowMs())) {
        // Read before the dialog opens, so handlers of dialogOpenChanged already see the current
        // server.
        readServer();
        setDialogOpen(true);
    }
}

void DeveloperAccess::switchServer(const QString &password)
{
    if (!dialogOpen_)
        return;
    spawn(switchServerTask(password), QStringLiteral("the developer server switch"));
}

QCoro::Task<> DeveloperAccess::switchServerTask(QString password)
{
    // Checked before any wait: a wrong password never reaches the override, and the dialog stays
    // open for another try.
    if (!verified(password)) {
        showSnackBar(&AppLocalizations::wrongPassword, SnackBarType::Error);
        co_return;
    }
    QPointer<DeveloperAccess> self(this);
    // Keeps the environment alive during the switch, even if this object is destroyed.
    std::shared_ptr<DeveloperEnvironment> environment = environment_;
    auto switching = environment->overrides->switchToOppositeServer();
    co_await std::move(switching);
    // The switch holds even when the logo went meanwhile; only the view's
    // answer is dropped.
    if (!self)
        co_return;
    // Must come before the message, which is chosen by the server now in use.
    readServer();
    showSnackBar(usingProdServer_ ? &AppLocalizations::switchedToProdMessage : &AppLocalizations::switchedToDevMessage,
                 SnackBarType::Success);
}

void DeveloperAccess::submit(const QString &password)
{
    if (!dialogOpen_)
        return;
    // Closes before the check, so a wrong password closes the dialog too, unlike in switchServer.
    setDialogOpen(false);
    if (verified(password)) {
        if (environment_->push)
            environment_->push(QStringLiteral("/developer_settings"));
    } else {
        showSnackBar(&AppLocalizations::wrongPassword, SnackBarType::Error);
    }
}

void DeveloperAccess::cancel()
{
    setDialogOpen(false);
}

void DeveloperAccess::setDialogOpen(bool open)
{
    // Closing a closed dialog emits nothing.
    if (dialogOpen_ == open)
        return;
    dialogOpen_ = open;
    Q_EMIT dialogOpenChanged();
}

void DeveloperAccess::readServer()
{
    // Without overrides the server counts as not the production one.
    const bool prod = environment_->overrides && environment_->overrides->isUsingProdServer();
    if (prod == usingProdServer_)
        return;
    usingProdServer_ = prod;
    Q_EMIT usingProdServerChanged();
}

bool DeveloperAccess::verified(const QString &password) const
{
    // Any missing part makes the answer false, so an incomplete environment refuses every
    // password.
    return environment_ && environment_->hasPassword && environment_->verifyPassword &&
           environment_->verifyPassword(password);
}

// Takes the text as a member function pointer, so callers name a message and the language table is
// looked up only here.
void DeveloperAccess::showSnackBar(QString (AppLocalizations::*text)() const, SnackBarType type) const
{
    if (!environment_ || !environment_->showSnackBar)
        return;
    const LocalizedTexts *texts = LocalizedTexts::of(qmlEngine(this));
    // Falls back to English when the QML engine has no localized texts.
    const AppLocalizations &table = texts ? texts->table() : *AppLocalizations::forLanguage(u"en");
    environment_->showSnackBar((table.*text)(), type);
}

} // namespace orlix
