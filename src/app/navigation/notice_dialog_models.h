#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace orlix {

// A notice with one button that closes it. The view tells a press of the
// button apart from a close by a click beside the notice: only the press
// runs `onPress`.
class NoticeDialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString message READ message CONSTANT FINAL)

public:
    NoticeDialogModel(QString title, QString message, QObject *parent = nullptr, std::function<void()> onPress = {})
        : QObject(parent), title_(std::move(title)), message_(std::move(message)), onPress_(std::move(onPress))
    {
    }

    QString title() const { return title_; }
    QString message() const { return message_; }
    // The button was pressed (the view closes the notice after this).
    Q_INVOKABLE void press()
    {
        if (onPress_)
            onPress_();
    }

private:
    QString title_;
    QString message_;
    std::function<void()> onPress_;
};

// The notice after registration: a text, the e-mail address drawn apart, and
// a closing text.
class RegistrationNoticeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString leadingText READ leadingText CONSTANT FINAL)
    Q_PROPERTY(QString email READ email CONSTANT FINAL)
    Q_PROPERTY(QString trailingText READ trailingText CONSTANT FINAL)

public:
    RegistrationNoticeModel(QString leadingText, QString email, QString trailingText, QObject *parent = nullptr)
        : QObject(parent), leadingText_(std::move(leadingText)), email_(std::move(email)),
          trailingText_(std::move(trailingText))
    {
    }

    QString leadingText() const { return leadingText_; }
    QString email() const { return email_; }
    QString trailingText() const { return trailingText_; }

private:
    QString leadingText_;
    QString email_;
    QString trailingText_;
};

} // namespace orlix
