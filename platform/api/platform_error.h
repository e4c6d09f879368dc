#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

namespace orlix::platform {

// An error answered by a platform facility through its method channel: a
// machine-readable code, an optional message and optional details. Callers
// classify it by its code and by its text form, so hosts must never put
// secrets or downloaded configuration values into either.
class PlatformError : public std::exception {
public:
    explicit PlatformError(QString code, std::optional<QString> message = std::nullopt, QVariant details = {})
        : code_(std::move(code)), message_(std::move(message)), details_(std::move(details)), what_(toString().toUtf8())
    {
    }

    const QString &code() const { return code_; }
    const std::optional<QString> &message() const { return message_; }
    const QVariant &details() const { return details_; }

    // Details as text; absent details read as the word null.
    QString detailsText() const
    {
        if (details_.isNull() || !details_.isValid())
            return QStringLiteral("null");
        return details_.toString();
    }

    // "PlatformException(CODE, message, details)"
    QString toString() const
    {
        return QStringLiteral("PlatformException(%1, %2, %3)")
            .arg(code_, message_.value_or(QStringLiteral("null")), detailsText());
    }

    const char *what() const noexcept override { return what_.constData(); }

private:
    QString code_;
    std::optional<QString> message_;
    QVariant details_;
    QByteArray what_;
};

} // namespace orlix::platform
