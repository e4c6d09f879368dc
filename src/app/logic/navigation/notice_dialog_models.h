/*
 * Holds the fixed texts of two notices for QML to show. Each model receives its strings once, in
 * the constructor, and has no setter, which is what lets the properties be CONSTANT and do without
 * change signals. A different text therefore needs a new model.
 */
#pragma once

#include <QObject>
#include <QString>

namespace orlix {

// A notice with one button that only closes it.
class NoticeDialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString message READ message CONSTANT FINAL)

public:
    NoticeDialogModel(QString title, QString message, QObject *parent = nullptr)
        : QObject(parent), title_(std::move(title)), message_(std::move(message))
    {
    }

    QString title() const { return title_; }
    QString message() const { return message_; }

private:
    QString title_;
    QString message_;
};

// The notice after registration: a text, the e-mail address drawn apart, and
// a closing text.
class RegistrationNoticeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString leadingText READ leadingText CONSTANT FINAL)
    Q_PROPERTY(QString email READ email CONSTANT FINAL)
    Q_PROPERTY(QString trailingText READ trailingText CONSTANT FINAL)

public:
    // The three strings share one type, so swapped arguments would still compile; the order is
    // that of the notice, with the address in the middle.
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
