#pragma once

#include "app/common_ui/app_enums.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orlix {

// Where snack bars appear. The view attaches itself once its snack-bar
// widget exists; before that nothing can be shown.
class SnackBarHost : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged FINAL)

public:
    using QObject::QObject;

    bool attached() const { return attached_; }
    Q_INVOKABLE void attach(bool attached);
    // False when no view is attached.
    bool show(const QString &text, SnackBarType type);

Q_SIGNALS:
    void attachedChanged();
    void showRequested(const QString &text, orlix::SnackBarType type);

private:
    bool attached_ = false;
};

} // namespace orlix
