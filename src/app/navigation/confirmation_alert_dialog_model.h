#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace orlix {

// What a confirmation alert dialog shows and the two actions it offers. The
// view closes the dialog after either action; closing it any other way is
// neither.
class ConfirmationAlertDialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString message READ message CONSTANT FINAL)
    Q_PROPERTY(bool blurred READ blurred CONSTANT FINAL)
    // The buttons' captions and the box width; empty and 0 leave the kit's.
    Q_PROPERTY(QString okText READ okText CONSTANT FINAL)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT FINAL)
    Q_PROPERTY(double dialogWidth READ dialogWidth CONSTANT FINAL)

public:
    ConfirmationAlertDialogModel(QString title, QString message, std::function<void()> onConfirm,
                                 QObject *parent = nullptr, std::function<void()> onCancel = {})
        : QObject(parent), title_(std::move(title)), message_(std::move(message)), onConfirm_(std::move(onConfirm)),
          onCancel_(std::move(onCancel))
    {
    }

    QString title() const { return title_; }
    QString message() const { return message_; }
    bool blurred() const { return false; }
    QString okText() const { return okText_; }
    QString cancelText() const { return cancelText_; }
    double dialogWidth() const { return dialogWidth_; }

    // Set before the dialog is shown.
    void setButtons(QString okText, QString cancelText)
    {
        okText_ = std::move(okText);
        cancelText_ = std::move(cancelText);
    }
    void setDialogWidth(double width) { dialogWidth_ = width; }

    Q_INVOKABLE void confirm()
    {
        if (onConfirm_)
            onConfirm_();
    }
    Q_INVOKABLE void cancel()
    {
        if (onCancel_)
            onCancel_();
    }

private:
    QString title_;
    QString message_;
    std::function<void()> onConfirm_;
    QString okText_;
    QString cancelText_;
    double dialogWidth_ = 0;
    std::function<void()> onCancel_;
};

} // namespace orlix
