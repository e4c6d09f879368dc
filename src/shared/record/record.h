#pragma once

#include "shared/exceptions/error_categories.h"
#include "shared/json/json_fwd.h"

#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>

#include <concepts>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

// The record kernel. A record is a plain value struct with default member
// initialisers, one field table and one ORLIX_RECORD line:
//
//     struct CountryData {
//         qint64 id = 0;
//         QString nameEN;
//         static constexpr auto fields()
//         {
//             return std::tuple{record::field("id", "_id", &CountryData::id),
//                               record::field("nameEN", "name_en", &CountryData::nameEN)};
//         }
//         ORLIX_JSON_RECORD(CountryData)
//     };
//
// Everything else is derived from the table: equality, a hash that agrees with
// it, the text form "CountryData(id: 0, nameEN: )", and for JSON records the
// reader and the writer (record_json.h, the only part that needs the JSON
// library). The reader is lenient about absence (a missing or
// null key keeps the member's default) and strict about types (anything else
// of the wrong JSON type throws TypeError, which the REST client reports as
// invalidResponse); nothing is read in part.

namespace orlix::record {

// One row of a field table: the member's name as the text form shows it, the
// JSON key, the member, and optionally a reader of its own that replaces the
// rule of the member's kind (it sees only present, non-null values).
template <typename R, typename T>
struct Field {
    using Record = R;
    using Value = T;

    const char *name;
    const char *key;
    T R::*member;
    T (*reader)(const Json &) = nullptr;
    // The text form shows the value masked: tokens must never reach a log.
    bool secret = false;

    constexpr Field masked() const
    {
        Field copy = *this;
        copy.secret = true;
        return copy;
    }
};

// A field whose JSON key differs from its name (backend keys, or a C++
// keyword such as "private" that cannot be the member's name).
template <typename R, typename T>
constexpr Field<R, T> field(const char *name, const char *key, T R::*member, T (*reader)(const Json &) = nullptr)
{
    return Field<R, T>{name, key, member, reader, false};
}

// A field whose JSON key is its name.
template <typename R, typename T>
constexpr Field<R, T> field(const char *name, T R::*member)
{
    return Field<R, T>{name, name, member, nullptr, false};
}

// clang-format off
template <typename R>
concept Record = requires {
    R::fields();
    { R::typeName() } -> std::convertible_to<const char *>;
};
// clang-format on

// Where a value sits in the document being read; turned into text only when
// the read fails. Messages name keys and types, never values, which may be
// personal data.
struct Path {
    const Path *parent = nullptr;
    std::string_view key; // empty for a list element
    qsizetype index = -1;
    const char *root = nullptr;

    Path member(std::string_view name) const { return Path{this, name, -1, nullptr}; }
    Path element(qsizetype at) const { return Path{this, {}, at, nullptr}; }
    QString text() const;
};

// Throws TypeError: "<path> is <actual type>, expected <expected>".
[[noreturn]] void throwWrongType(const Path &path, const Json &actual, const char *expected);

// Any JSON number as a whole number within [low, high]: a fraction is cut
// toward zero; a value outside the range (or not finite) throws TypeError.
qint64 readWholeNumber(const Json &value, const Path &path, qint64 low, qint64 high);
double readRealNumber(const Json &value, const Path &path);
// 5.0 as "5.0", 0.25 as "0.25", NaN as "NaN", infinity as "Infinity".
QString realText(double value);
QString maskedText(const QString &text);

inline size_t combineHash(size_t seed, size_t value) noexcept
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// How one kind of value is read, written, printed and hashed. Specialise it
// for a kind of your own (an enum, say) to use that kind in records.
template <typename T>
struct ValueRules;

template <>
struct ValueRules<bool> {
    static bool read(const Json &value, const Path &path);
    static Json write(bool value);
    static QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    static size_t hash(bool value) noexcept { return ::qHash(value); }
};

// The whole numbers a qint64 holds.
// clang-format off
template <typename T>
concept WholeNumber =
    std::integral<T> && (!std::same_as<T, bool>) && (sizeof(T) < sizeof(qint64) || std::is_signed_v<T>);
// clang-format on

template <WholeNumber T>
struct ValueRules<T> {
    static T read(const Json &value, const Path &path);
    static Json write(T value);
    static QString text(T value) { return QString::number(value); }
    static size_t hash(T value) noexcept { return ::qHash(qint64(value)); }
};

template <>
struct ValueRules<double> {
    static double read(const Json &value, const Path &path);
    static Json write(double value);
    static QString text(double value) { return realText(value); }
    static size_t hash(double value) noexcept { return ::qHash(value); }
};

template <>
struct ValueRules<QString> {
    static QString read(const Json &value, const Path &path);
    static Json write(const QString &value);
    static QString text(const QString &value) { return value; }
    static size_t hash(const QString &value) noexcept { return ::qHash(value); }
};

template <typename T>
struct ValueRules<std::optional<T>> {
    static std::optional<T> read(const Json &value, const Path &path);
    static Json write(const std::optional<T> &value);
    static QString text(const std::optional<T> &value)
    {
        return value ? ValueRules<T>::text(*value) : QStringLiteral("null");
    }
    static size_t hash(const std::optional<T> &value) noexcept
    {
        return value ? combineHash(1, ValueRules<T>::hash(*value)) : 0;
    }
};

template <typename T>
struct ValueRules<QList<T>> {
    static QList<T> read(const Json &value, const Path &path);
    static Json write(const QList<T> &list);
    static QString text(const QList<T> &list)
    {
        QString out = QStringLiteral("[");
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += QStringLiteral(", ");
            out += ValueRules<T>::text(list.at(i));
        }
        return out + QLatin1Char(']');
    }
    static size_t hash(const QList<T> &list) noexcept
    {
        size_t seed = ::qHash(list.size());
        for (const T &element : list)
            seed = combineHash(seed, ValueRules<T>::hash(element));
        return seed;
    }
};

// A map from text: read from a JSON object whose values are all of the kind T.
// Equal maps hold their entries in the same (key) order, so the hash agrees.
template <typename T>
struct ValueRules<QMap<QString, T>> {
    static QMap<QString, T> read(const Json &value, const Path &path);
    static Json write(const QMap<QString, T> &map);
    static QString text(const QMap<QString, T> &map)
    {
        QString out = QStringLiteral("{");
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it != map.cbegin())
                out += QStringLiteral(", ");
            out += it.key() + QStringLiteral(": ") + ValueRules<T>::text(it.value());
        }
        return out + QLatin1Char('}');
    }
    static size_t hash(const QMap<QString, T> &map) noexcept
    {
        size_t seed = ::qHash(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            seed = combineHash(combineHash(seed, ::qHash(it.key())), ValueRules<T>::hash(it.value()));
        return seed;
    }
};

template <Record R>
QString text(const R &record);
template <Record R>
size_t hash(const R &record, size_t seed = 0) noexcept;

// A nested record: an object read by the record's own table.
template <Record R>
struct ValueRules<R> {
    static R read(const Json &value, const Path &path);
    static Json write(const R &value);
    static QString text(const R &value) { return record::text(value); }
    static size_t hash(const R &value) noexcept { return record::hash(value); }
};

namespace detail {

template <typename R, typename F>
void forEachField(F &&visit)
{
    std::apply([&](const auto &...row) { (visit(row), ...); }, R::fields());
}

template <typename T>
QString fieldText(const T &value, bool secret)
{
    if (!secret)
        return ValueRules<T>::text(value);
    if constexpr (requires { value.has_value(); }) {
        if (!value.has_value())
            return QStringLiteral("null");
    }
    return maskedText(ValueRules<T>::text(value));
}

} // namespace detail

template <Record R>
bool equal(const R &a, const R &b)
{
    bool same = true;
    detail::forEachField<R>([&](const auto &row) { same = same && a.*row.member == b.*row.member; });
    return same;
}

template <Record R>
size_t hash(const R &record, size_t seed) noexcept
{
    size_t value = combineHash(seed, ::qHash(QLatin1String(R::typeName())));
    detail::forEachField<R>([&](const auto &row) {
        using T = typename std::decay_t<decltype(row)>::Value;
        value = combineHash(value, ValueRules<T>::hash(record.*row.member));
    });
    return value;
}

// "Name(field: value, other: value)"
template <Record R>
QString text(const R &record)
{
    QString out = QLatin1String(R::typeName()) + QLatin1Char('(');
    bool first = true;
    detail::forEachField<R>([&](const auto &row) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += QLatin1String(row.name) + QStringLiteral(": ") + detail::fieldText(record.*row.member, row.secret);
    });
    return out + QLatin1Char(')');
}

} // namespace orlix::record

// clang-format off
// The value members of a record: its type name, equality, hash and text form.
#define ORLIX_RECORD(R)                                                                                                \
    static constexpr const char *typeName() { return #R; }                                                             \
    QString toString() const { return ::orlix::record::text(*this); }                                                  \
    friend bool operator==(const R &a, const R &b) { return ::orlix::record::equal(a, b); }                            \
    friend size_t qHash(const R &value, size_t seed = 0) noexcept { return ::orlix::record::hash(value, seed); }

// A record that is also read from and written to JSON, for headers that many
// files include: only declares the reader and the writer, which the record's
// own source file makes with ORLIX_JSON_RECORD_DEFINITIONS (record_json.h), so
// the includers need no JSON library. Elsewhere ORLIX_JSON_RECORD (record_json.h).
#define ORLIX_JSON_RECORD_DECLARED(R)                                                                                  \
    ORLIX_RECORD(R)                                                                                                    \
    static R fromJson(const ::orlix::Json &json);                                                                      \
    ::orlix::Json toJson() const;

// clang-format on
