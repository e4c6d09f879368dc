#pragma once

#include "shared/json/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orlix::devbackend {

// One request as the routes see it.
struct ApiRequest {
    QString method; // upper case
    QString path;   // decoded, without the query
    QString query;  // as sent
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // First value of the header, the name compared without regard to case.
    QByteArray header(const QByteArray &name) const;
    // The token of an "Authorization: Bearer …" header; none without one.
    std::optional<QString> bearerToken() const;
    // The body as a JSON object; none when it is anything else.
    std::optional<Json> jsonObject() const;
};

// One reply: a status and a JSON body, written in the order given.
struct ApiReply {
    int status = 200;
    Json body = Json::object();
    QList<std::pair<QByteArray, QByteArray>> headers; // besides the content type and length

    static ApiReply ok(Json body);
    // The backend's error envelope: {"_status":"ERR","_error":{"code":…,"message":…}}.
    static ApiReply error(int status, const QString &message);
};

// A text member of a JSON object; none when it is missing or not a text.
std::optional<QString> textMember(const Json &object, const char *key);

} // namespace orlix::devbackend
