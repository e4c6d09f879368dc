/*
 * Picks the text for a failed call from its kind and, for a server-defined failure, from an error
 * key in the server's messages. The message value is flattened to plain text, the first key is
 * searched in it, and the caller's overrides are asked before the built-in texts. Where a key is
 * missing or unknown, the caller's fallback is used.
 */
#include "app/network_errors/parser_backend_errors.h"

#include "app/l10n/app_localizations.h"
#include "shared/exceptions/server_error.h"
#include "shared/json/json.h"

#include <QRegularExpression>

namespace orlix {

namespace {

// Declared ahead because listText() and textForm() call each other for nested values.
QString textForm(const Json &value);

// Strings are printed without quotes and a null element as nothing: a list of "a", null and "b"
// becomes [a, , b].
QString listText(const Json &list)
{
    QString out = QStringLiteral("[");
    bool first = true;
    for (const Json &element : list) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += textForm(element);
    }
    return out + QLatin1Char(']');
}

// The message as a text: texts as they are, lists and maps in their printed
// form, so a key inside them is still found.
QString textForm(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return jsonString(value);
    if (value.is_object())
        return mapText(value);
    if (value.is_array())
        return listText(value);
    return jsonText(value);
}

std::optional<QString> knownText(const QString &key, const AppLocalizations &texts)
{
    if (key == QLatin1String("error.invalid_invite_link"))
        return texts.errorRefCode();
    if (key == QLatin1String("error.user_locked"))
        return texts.userLocked();
    if (key == QLatin1String("error.wrong_auth"))
        return texts.wrongAuth();
    if (key == QLatin1String("error.username_not_unique"))
        return texts.usernameNotUnique();
    if (key == QLatin1String("error.old_password_incorrect"))
        return texts.errorOldpassword();
    // Two backend keys share this text.
    if (key == QLatin1String("error.bad_password") || key == QLatin1String("error.password"))
        return texts.badPassword();
    // None rather than a text, so that the caller can put its own fallback in.
    return std::nullopt;
}

} // namespace

std::optional<QString> ParserBackendErrors::errorKeyIn(const QString &message)
{
    // At least one dotted part must follow "error", and a closing full stop is not taken: "Sorry,
    // error.user_locked." gives "error.user_locked", while "error: locked" gives none. The pattern
    // is static, so it is built only once.
    static const QRegularExpression pattern(QStringLiteral("error(?:\\.[a-zA-Z0-9_-]+)+"));
    const QRegularExpressionMatch match = pattern.match(message);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

QString ParserBackendErrors::parserErrorForLocale(const Json &messages, const AppLocalizations &texts,
                                                  const QString &fallback, const Overrides &errorCodeOverrides)
{
    QString message;
    // Anything but an object leaves the message empty, which holds no key and so ends in the
    // fallback.
    if (messages.is_object()) {
        const auto found = messages.find("message");
        // A null "message" counts as absent and lets "error" be tried. A "message" that is present
        // but holds no key does not: the result is then the fallback, whatever "error" says.
        if (found != messages.end() && !found->is_null()) {
            message = textForm(*found);
        } else if (const auto error = messages.find("error"); error != messages.end()) {
            message = textForm(*error);
        }
    }
    const std::optional<QString> key = errorKeyIn(message);
    if (!key)
        return fallback;
    // Overrides match the whole key exactly and win over the built-in text, also for keys
    // knownText() does not have.
    if (const auto overridden = errorCodeOverrides.constFind(*key); overridden != errorCodeOverrides.constEnd())
        return *overridden;
    return knownText(*key, texts).value_or(fallback);
}

std::optional<QString> ParserBackendErrors::parserRemoteError(const RemoteException &failure,
                                                              const AppLocalizations &texts, const QString &fallback,
                                                              const Overrides &errorCodeOverrides)
{
    switch (failure.kind()) {
    case RemoteExceptionKind::noInternet:
    case RemoteExceptionKind::network:
        return texts.errorNoInternetMessage();
    case RemoteExceptionKind::serverDefined:
        return parserErrorForLocale(failure.generalMessages(), texts, fallback, errorCodeOverrides);
    case RemoteExceptionKind::badCertificate:
        return texts.errorNoBackendConnectionMessage();
    case RemoteExceptionKind::timeout:
        return texts.errorTimeoutExceptionMessage();
    case RemoteExceptionKind::cancellation:
        return std::nullopt;
    case RemoteExceptionKind::serverUndefined:
    case RemoteExceptionKind::unknown:
    case RemoteExceptionKind::refreshTokenFailed:
    case RemoteExceptionKind::invalidResponse:
        return fallback;
    }
    // The switch has no default label, so a compiler can warn when a new kind is not listed; this
    // return covers a value that matches no case.
    return fallback;
}

} // namespace orlix
