#pragma once

#include "app/navigation/navigation_service.h"

#include <QObject>

namespace orlix {

// What the one error dialog shows and does, built from its request.
class ErrorDialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString message READ message CONSTANT FINAL)
    Q_PROPERTY(bool offersRecovery READ offersRecovery CONSTANT FINAL)

public:
    explicit ErrorDialogModel(const ErrorDialogRequest &request, QObject *parent = nullptr)
        : QObject(parent), title_(request.title), message_(request.message),
          onDismissRecovery_(request.onDismissRecovery), onRestored_(request.onRestored),
          offersRecovery_(request.offersRecovery())
    {
    }

    QString title() const { return title_; }
    QString message() const { return message_; }
    bool offersRecovery() const { return offersRecovery_; }

    // The OK action of a dialog that offers the endpoint recovery.
    Q_INVOKABLE void dismissRecovery()
    {
        if (onDismissRecovery_)
            onDismissRecovery_();
    }
    Q_INVOKABLE void restored()
    {
        if (onRestored_)
            onRestored_();
    }

private:
    QString title_;
    QString message_;
    std::function<void()> onDismissRecovery_;
    std::function<void()> onRestored_;
    bool offersRecovery_;
};

} // namespace orlix
