#pragma once

#include "shared/json/json_fwd.h"
#include "shared/json/json_limits.h"

#include <nlohmann/json.hpp>

#include <QByteArrayView>
#include <QString>

#include <expected>

namespace orlix {

inline QString jsonText(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

inline QString jsonString(const Json &value)
{
    return QString::fromStdString(value.get_ref<const std::string &>());
}

// How messages name a JSON value's type, never its content: "null",
// "a boolean", "a number", "a text", "a list", "an object".
QString jsonTypeName(const Json &value);

// Parses JSON that came from outside (replies, files, engine payloads):
// refused, with a message that names the reason and never the content, when it
// is not JSON or nests deeper than kMaxJsonDepth.
std::expected<Json, QString> parseJson(QByteArrayView text);

inline Json toJson(const QString &text)
{
    return Json(text.toStdString());
}

} // namespace orlix
