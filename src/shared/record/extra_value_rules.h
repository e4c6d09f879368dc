#pragma once

#include "shared/json/json.h"
#include "shared/record/record.h"

#include <QDateTime>

// Text forms and hashes for two kinds of value that entities hold but never
// read from JSON by the record kernel: moments and free-form JSON values.
namespace orlix::record {

template <>
struct ValueRules<QDateTime> {
    static QString text(const QDateTime &value) { return value.toString(Qt::ISODateWithMs); }
    static size_t hash(const QDateTime &value) noexcept { return ::qHash(value); }
};

template <>
struct ValueRules<Json> {
    static QString text(const Json &value) { return jsonText(value); }
    static size_t hash(const Json &value) noexcept { return std::hash<Json>{}(value); }
};

} // namespace orlix::record
