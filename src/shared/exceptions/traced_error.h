#pragma once

#include "shared/log/stack_trace.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <source_location>

namespace orlix {

// An error that remembers where it was made. C++ exceptions carry no stack of
// their own; diagnostics that leave the device need the own-code frames.
class TracedError : public std::exception {
public:
    const QString &message() const { return message_; }
    const StackTrace &stackTrace() const { return stackTrace_; }

    // The error's type name and message, as logs and reports print it.
    QString toString() const { return typeName() + QStringLiteral(": ") + message_; }
    virtual QString typeName() const = 0;

    const char *what() const noexcept override { return what_.constData(); }

protected:
    TracedError(QString message, std::source_location where)
        : message_(std::move(message)), stackTrace_(StackTrace::capture(where)), what_(message_.toUtf8())
    {
    }

private:
    QString message_;
    StackTrace stackTrace_;
    QByteArray what_;
};

} // namespace orlix
