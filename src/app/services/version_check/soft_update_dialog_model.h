#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace orlix {

// What the optional-update dialog shows and its two buttons. The view closes
// the dialog after either; closing it any other way is neither.
class SoftUpdateDialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT FINAL)

public:
    SoftUpdateDialogModel(QString versionLabel, std::function<void()> onLater, std::function<void()> onUpdate,
                          QObject *parent = nullptr)
        : QObject(parent), versionLabel_(std::move(versionLabel)), onLater_(std::move(onLater)),
          onUpdate_(std::move(onUpdate))
    {
    }

    QString versionLabel() const { return versionLabel_; }

    // Snoozes the offered version.
    Q_INVOKABLE void later()
    {
        if (onLater_)
            onLater_();
    }
    // Opens the update address.
    Q_INVOKABLE void update()
    {
        if (onUpdate_)
            onUpdate_();
    }

private:
    QString versionLabel_;
    std::function<void()> onLater_;
    std::function<void()> onUpdate_;
};

} // namespace orlix
