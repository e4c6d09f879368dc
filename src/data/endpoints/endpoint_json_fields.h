#pragma once

#include "shared/json/json.h"

#include <QString>
#include <QStringList>

namespace orlix::endpoint_json {

// Readers for the endpoint records: a missing or null member gives the
// default, a member of another JSON type throws TypeError naming the record
// and the field (never the value).
QString text(const Json &object, const char *key, const char *where);
qint64 integer(const Json &object, const char *key, const char *where);
QStringList texts(const Json &object, const char *key, const char *where);

// Throws TypeError unless `json` is an object.
void requireObject(const Json &json, const char *record);

Json toJson(const QStringList &list);
// "[a, b]", as the records' text forms print lists.
QString listText(const QStringList &list);

} // namespace orlix::endpoint_json
