/*
 * Builds, copies and prints the failure of a backend call together with the server's own error.
 * One table maps kinds to names and back. The constructor renders the whole text once for what(),
 * after the fields it reads are set; the copyWith functions go through the same constructor, so
 * their text matches the new server error. Traces are not part of that text and can therefore be
 * attached afterwards.
 */
#include "shared/exceptions/remote_exception.h"

#include "shared/json/json.h"

#include <QStringList>

#include <array>

namespace orlix {

namespace {

// Indexed by the enum value, so the order must match RemoteExceptionKind. The size is fixed at 10:
// a missing name would still compile and leave a null pointer at the end.
constexpr std::array<const char *, 10> kKindNames = {
    "noInternet",         "network", "serverDefined", "serverUndefined", "badCertificate",
    "refreshTokenFailed", "timeout", "cancellation",  "invalidResponse", "unknown",
};

// Nested maps and lists print in the same {key: value} / [a, b] form.
QString valueText(const Json &value)
{
    if (value.is_string())
        return jsonString(value);
    // Works in recursion with mapText: each hands over only the types the other handles itself, so
    // the pair ends at plain values. {"a": ["x", {"b": "y"}]} becomes {a: [x, {b: y}]}.
    if (value.is_object())
        return mapText(value);
    if (value.is_array()) {
        QStringList parts;
        for (const auto &item : value)
            parts << valueText(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return jsonText(value);
}

} // namespace

QString remoteExceptionKindName(RemoteExceptionKind kind)
{
    return QString::fromLatin1(kKindNames[static_cast<size_t>(kind)]);
}

std::optional<RemoteExceptionKind> remoteExceptionKindFromName(const QString &name)
{
    // The position found is the enum value: "timeout" matches at index 6 and gives the kind with
    // value 6. The comparison is exact and case-sensitive, and an unknown name gives nothing.
    for (size_t i = 0; i < kKindNames.size(); ++i) {
        if (name == QLatin1String(kKindNames[i]))
            return static_cast<RemoteExceptionKind>(i);
    }
    return std::nullopt;
}

QString toString(RemoteExceptionKind kind)
{
    return QStringLiteral("RemoteExceptionKind.") + remoteExceptionKindName(kind);
}

// The messages sit behind a shared pointer to const, so copying the pointer shares one document
// instead of duplicating it.
ServerError::ServerError(int status, Json messages, std::optional<QString> id)
    : generalServerStatusCode(status), generalServerErrorId(std::move(id)),
      generalMessages_(std::make_shared<const Json>(std::move(messages)))
{
}

ServerError ServerError::withMessage(int status, const QString &text)
{
    // Uses the same "message" key that message() reads back.
    Json messages = Json::object();
    messages["message"] = text.toStdString();
    return ServerError(status, std::move(messages));
}

const Json &ServerError::generalMessages() const
{
    // A static object, so that a reference can still be returned when the pointer is null.
    static const Json empty = Json::object();
    return generalMessages_ ? *generalMessages_ : empty;
}

QString ServerError::message() const
{
    // Messages that are no object, a missing key and a value that is no string all end in a null
    // QString.
    const Json &messages = generalMessages();
    if (!messages.is_object())
        return {};
    auto it = messages.find("message");
    if (it == messages.end() || !it->is_string())
        return {};
    return jsonString(*it);
}

QString ServerError::toString() const
{
    // The id and the messages go into one arg() call, which replaces both in a single pass;
    // chained calls would treat a %3 inside the id as a placeholder.
    return QStringLiteral("ServerError(generalServerStatusCode: %1, generalServerErrorId: %2, generalMessages: %3)")
        .arg(generalServerStatusCode)
        .arg(generalServerErrorId.value_or(QStringLiteral("null")), mapText(generalMessages()));
}

bool ServerError::operator==(const ServerError &other) const
{
    // Compares the messages by content, not by pointer, so errors built separately can be equal.
    return generalServerStatusCode == other.generalServerStatusCode &&
           generalServerErrorId == other.generalServerErrorId && generalMessages() == other.generalMessages();
}

QString mapText(const Json &map)
{
    if (!map.is_object())
        return valueText(map);
    QStringList parts;
    for (const auto &[key, value] : map.items())
        parts << QString::fromStdString(key) + QStringLiteral(": ") + valueText(value);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

RemoteException::RemoteException(RemoteExceptionKind kind, std::optional<int> httpErrorCode,
                                 std::optional<ServerError> serverError, std::optional<ErrorObject> rootException,
                                 std::optional<QString> diagnosticStack)
    : kind_(kind), httpErrorCode_(httpErrorCode), serverError_(std::move(serverError)),
      rootException_(std::move(rootException)), diagnosticStack_(std::move(diagnosticStack))
{
    // Must stay in the body, after the initializer list, because toString() reads the members.
    // what() is noexcept and can then just return the stored text.
    text_ = toString().toStdString();
}

const RemoteException &RemoteException::cancellation()
{
    // Built on the first call and shared from then on; C++ makes that initialization thread-safe.
    static const RemoteException e(RemoteExceptionKind::cancellation);
    return e;
}

const RemoteException &RemoteException::refreshTokenFailed()
{
    static const RemoteException e(RemoteExceptionKind::refreshTokenFailed);
    return e;
}

const RemoteException &RemoteException::invalidResponse()
{
    static const RemoteException e(RemoteExceptionKind::invalidResponse);
    return e;
}

const RemoteException &RemoteException::noInternet()
{
    static const RemoteException e(RemoteExceptionKind::noInternet);
    return e;
}

Json RemoteException::generalMessages() const
{
    return serverError_ ? serverError_->generalMessages() : Json::object();
}

int RemoteException::statusForReport() const
{
    // With an HTTP code of 502 and a server error of 400 this gives 502; with the server error
    // alone it gives 400.
    if (httpErrorCode_)
        return *httpErrorCode_;
    if (serverError_)
        return serverError_->generalServerStatusCode;
    return -1;
}

RemoteException RemoteException::copyWith(ServerError serverError, std::optional<QString> diagnosticStack) const
{
    // Noted before the move below. The old traces are carried over only without a new stack text,
    // since diagnosticStack() prefers traces and would otherwise hide the new text.
    const bool replaced = diagnosticStack.has_value();
    RemoteException copy(kind_, httpErrorCode_, std::move(serverError), rootException_,
                         replaced ? std::move(diagnosticStack) : diagnosticStack_);
    if (!replaced)
        copy.traces_ = traces_;
    return copy;
}

RemoteException RemoteException::copyWithTraces(ServerError serverError, std::vector<StackTrace> traces) const
{
    RemoteException copy(kind_, httpErrorCode_, std::move(serverError), rootException_, diagnosticStack_);
    // Replaces the earlier traces rather than adding to them. The stored stack text stays as the
    // fallback when none of the new ones yields frames.
    copy.traces_ = std::move(traces);
    return copy;
}

std::optional<QString> RemoteException::diagnosticStack() const
{
    // Formats anew on each call and stops at the first trace that yields frames, so the order of
    // the list matters.
    for (const StackTrace &trace : traces_) {
        if (std::optional<QString> frames = DiagnosticStackTrace::format(trace))
            return frames;
    }
    return diagnosticStack_;
}

QString RemoteException::toString() const
{
    QStringList lines;
    // The generalServerErrorCode line looks only at the server error: with an HTTP code of 502 and
    // no server error it prints -1, where statusForReport() gives 502.
    lines << QStringLiteral("RemoteException: {") << QStringLiteral("  kind: ") + orlix::toString(kind_)
          << QStringLiteral("  httpErrorCode: ") +
                 (httpErrorCode_ ? QString::number(*httpErrorCode_) : QStringLiteral("null"))
          << QStringLiteral("  serverError: ") + (serverError_ ? serverError_->toString() : QStringLiteral("null"))
          << QStringLiteral("  rootException: ") + (rootException_ ? rootException_->text : QStringLiteral("null"))
          << QStringLiteral("  generalServerMessage: ") + mapText(generalMessages())
          << QStringLiteral("  generalServerErrorCode: ") +
                 QString::number(serverError_ ? serverError_->generalServerStatusCode : -1)
          << QStringLiteral("  generalServerErrorId: ") << QStringLiteral("  stackTrace: ") << QStringLiteral("}");
    return lines.join(QLatin1Char('\n'));
}

} // namespace orlix
