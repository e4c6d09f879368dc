#pragma once

#include "shared/json/json_fwd.h"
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

// Made out of line: the many entities that include this file for moments
// need no JSON library.
template <>
struct ValueRules<Json> {
    static QString text(const Json &value);
    static size_t hash(const Json &value) noexcept;
};

} // namespace orlix::record
