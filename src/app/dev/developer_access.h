#pragma once

#include "app/dev/developer_environment.h"
#include "app/dev/tap_series.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>

namespace orlix {

class AppLocalizations;

// The developer gate of one logo view: its taps, and the password dialog
// they open. The typed password is only passed through, never kept. The gate
// is a convenience, not a protection; it stays shut when the build holds no
// password digest.
class DeveloperAccess : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogOpenChanged FINAL)
    Q_PROPERTY(bool usingProdServer READ usingProdServer NOTIFY usingProdServerChanged FINAL)

public:
    // With the environment the wiring registered (none: the gate is shut).
    explicit DeveloperAccess(QObject *parent = nullptr);
    DeveloperAccess(std::shared_ptr<DeveloperEnvironment> environment, QObject *parent = nullptr);

    bool dialogOpen() const { return dialogOpen_; }
    // Read again each time the dialog opens and after each switch.
    bool usingProdServer() const { return usingProdServer_; }

    // A tap on the logo; the fifth of a quick series opens the dialog.
    Q_INVOKABLE void tap();
    // The dialog's switch button: with the right password the backend
    // override turns to the other server and the dialog stays open.
    Q_INVOKABLE void switchServer(const QString &password);
    // Enter or the sign-in button: the dialog closes; the right password
    // opens the developer page.
    Q_INVOKABLE void submit(const QString &password);
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void dialogOpenChanged();
    void usingProdServerChanged();

private:
    QCoro::Task<> switchServerTask(QString password);
    void setDialogOpen(bool open);
    void readServer();
    bool verified(const QString &password) const;
    void showSnackBar(QString (AppLocalizations::*text)() const, SnackBarType type) const;

    std::shared_ptr<DeveloperEnvironment> environment_;
    TapSeries series_;
    bool dialogOpen_ = false;
    bool usingProdServer_ = false;
};

} // namespace orlix
