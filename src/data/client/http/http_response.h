#pragma once

#include "data/client/http/http_headers.h"
#include "data/client/http/request_options.h"
#include "shared/json/json.h"

#include <QByteArray>
#include <QString>

#include <variant>

namespace orlix {

// A reply body as the client decoded it: nothing (an empty reply), a JSON
// value, a text, or raw bytes.
using ResponseBody = std::variant<std::monostate, Json, QString, QByteArray>;

struct HttpResponse {
    int statusCode = 0;
    QString statusMessage;
    HttpHeaders headers;
    ResponseBody body;
    RequestOptions requestOptions;

    bool hasBody() const { return !std::holds_alternative<std::monostate>(body); }
    const Json *json() const { return std::get_if<Json>(&body); }
    const QString *text() const { return std::get_if<QString>(&body); }
    const QByteArray *bytes() const { return std::get_if<QByteArray>(&body); }
};

} // namespace orlix
