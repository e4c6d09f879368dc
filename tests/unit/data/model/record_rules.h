/*
 * Checks records through their own fields() tables: sample() fills a record from a seed, varied()
 * changes one value, and wrongJson() and wrongElementJson() supply JSON that a field must refuse.
 * Kind tells these helpers whether a type is an optional, a list or a map, so they can recurse
 * into it. RecordRuleTest covers members, equality, hashing and text form; JsonRecordRuleTest
 * covers reading and writing. A file that includes this header instantiates both suites with its
 * lists of types, or states that one stays unused, since GoogleTest reports an uninstantiated
 * suite as a failure.
 */
#pragma once

// The record rule over every record of the data layer, generically: each
// record's table is walked field by field, so a record added to a list in
// record_rule_*_test.cpp is checked without a test of its own. The suites are
// type-parameterised and instantiated in several files: one file holding them
// all took over three minutes to compile, the tail of every build.
#include "data/model/agreement_data.h"
#include "data/model/auth_response_data.h"
#include "data/model/connection_history_data.h"
#include "data/model/country_data.h"
#include "data/model/device_session_data.h"
#include "data/model/faq_data.h"
#include "data/model/invite_data.h"
#include "data/model/personal_info_data.h"
#include "data/model/support_data.h"
#include "data/model/user_detail_data.h"
#include "data/model/user_plan_data.h"
#include "domain/entity/agreement_model.h"
#include "domain/entity/auth_response_model.h"
#include "domain/entity/connection_history_model.h"
#include "domain/entity/device_session_model.h"
#include "domain/entity/faq_model.h"
#include "domain/entity/invite_model.h"
#include "domain/entity/pagination_model.h"
#include "domain/entity/personal_info_model.h"
#include "domain/entity/server_country_model.h"
#include "domain/entity/server_model.h"
#include "domain/entity/support_model.h"
#include "domain/entity/user_detail_model.h"
#include "domain/entity/user_plan_model.h"

#include <gtest/gtest.h>

#include <QSet>

#include <string>
#include <utility>

namespace orlix {
namespace {

// ---- Values of every kind a record holds -----------------------------------

template <typename T>
struct Kind {
    // Plain values and nested records land here; the specialisations below each turn on one flag
    // and name the inner type.
    static constexpr bool optional = false, list = false, map = false;
};
template <typename T>
struct Kind<std::optional<T>> {
    static constexpr bool optional = true, list = false, map = false;
    using Inner = T;
};
template <typename T>
struct Kind<QList<T>> {
    static constexpr bool optional = false, list = true, map = false;
    using Inner = T;
};
template <typename T>
struct Kind<QMap<QString, T>> {
    // Only maps keyed by QString match. A map with another key type would be taken for a plain
    // kind and stopped by the static_assert in sample().
    static constexpr bool optional = false, list = false, map = true;
    using Inner = T;
};

// Calls the visitor once per row, in table order, which the text form and key order tests rely on.
// Rows differ in type from field to field, so the visitor has to be a generic lambda.
template <typename R, typename Visit>
void forEachField(Visit &&visit)
{
    std::apply([&](const auto &...row) { (visit(row), ...); }, R::fields());
}

// A value unlike the default in every field, different for each seed.
template <typename T>
T sample(int seed)
{
    // The seed plays no part here: true is the only value that differs from false.
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        // The added 1 keeps seed 0 from giving 0, the usual default.
        return T(seed + 1);
    } else if constexpr (std::is_floating_point_v<T>) {
        // Halves are exact in binary, so the value survives being written as text and read back.
        return T(seed) + 0.5;
    } else if constexpr (std::is_same_v<T, QString>) {
        return QStringLiteral("value %1").arg(seed);
    } else if constexpr (std::is_enum_v<T>) {
        // Never the first value, which is a default; every enum here has four.
        return T(1 + seed % 3);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        // Days stop at 28, so the date exists in every month: seed 40 gives 13 May 2040. A fixed
        // hour in UTC keeps the machine's time zone out of it.
        return QDateTime(QDate(2000 + seed % 100, 1 + seed % 12, 1 + seed % 28), QTime(12, 0), Qt::UTC);
    } else if constexpr (Kind<T>::optional) {
        return sample<typename Kind<T>::Inner>(seed);
    } else if constexpr (Kind<T>::list) {
        using E = typename Kind<T>::Inner;
        // The two elements come from neighbouring seeds so that reversing the list, as varied()
        // does, gives a different one.
        return T{sample<E>(seed), sample<E>(seed + 1)};
    } else if constexpr (Kind<T>::map) {
        using V = typename Kind<T>::Inner;
        return T{{QStringLiteral("EN"), sample<V>(seed)}, {QStringLiteral("RU"), sample<V>(seed + 1)}};
    } else {
        // A field of a new kind stops the build here until the helpers learn to handle it, rather
        // than going unchecked.
        static_assert(record::Record<T>, "a kind of value the test does not know");
        T value{};
        int index = 0;
        forEachField<T>([&](const auto &row) {
            using F = typename std::decay_t<decltype(row)>::Value;
            // Each field gets a seed of its own: for seed 2 the first fields get 74, 75 and 76.
            // The factor of 37 keeps the ranges of neighbouring records in a list apart as long as
            // a record has no more than 37 fields.
            value.*row.member = sample<F>(seed * 37 + index++);
        });
        return value;
    }
}

// A value that differs from `value` (a sample) in one place.
template <typename T>
T varied(const T &value)
{
    // This has to come before the arithmetic branch, since bool is an arithmetic type too and true
    // + 1 converts back to true.
    if constexpr (std::is_same_v<T, bool>) {
        return !value;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return value + 1;
    } else if constexpr (std::is_same_v<T, QString>) {
        return value + QLatin1Char('x');
    } else if constexpr (std::is_enum_v<T>) {
        return T(int(value) == 1 ? 2 : 1);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return value.addSecs(1);
    } else if constexpr (Kind<T>::optional) {
        // A sampled optional is always filled, so emptying it is a change.
        return std::nullopt;
    } else if constexpr (Kind<T>::list) {
        // The same elements in another order are another value.
        T reversed(value.crbegin(), value.crend());
        return reversed;
    } else if constexpr (Kind<T>::map) {
        T other = value;
        // Inserting under a key that is present replaces its value, so EN stays the same and an
        // equality that looked only at keys or at the first entry would fail.
        other.insert(QStringLiteral("RU"), varied(value.value(QStringLiteral("RU"))));
        return other;
    } else {
        // For a nested record the default will do, because a sample is filled with values unlike
        // the defaults.
        return T{};
    }
}

// A JSON value of a type the kind does not accept.
template <typename T>
Json wrongJson()
{
    if constexpr (std::is_same_v<T, bool>) {
        // A number must not pass for a flag, not even 1.
        return Json(1);
    } else if constexpr (std::is_arithmetic_v<T>) {
        // Digits in a text must not pass for a number either; only a field with its own reader may
        // accept them.
        return Json("1");
    } else if constexpr (std::is_same_v<T, QString>) {
        return Json(1);
    } else if constexpr (Kind<T>::optional) {
        // Null would be no use here, since it is a valid way to leave an optional empty.
        return wrongJson<typename Kind<T>::Inner>();
    } else if constexpr (Kind<T>::list) {
        return Json::object();
    } else {
        // Maps, nested records, enums and dates all end up here, and none of them is read from a
        // list.
        return Json::array();
    }
}

// A container whose one element (or value) has the wrong type; null for kinds
// that have no elements.
template <typename T>
Json wrongElementJson()
{
    // Looks through an optional, so an optional list is tested like the list itself.
    if constexpr (Kind<T>::optional)
        return wrongElementJson<typename Kind<T>::Inner>();
    else if constexpr (Kind<T>::list)
        return Json::array({wrongJson<typename Kind<T>::Inner>()});
    else if constexpr (Kind<T>::map)
        return Json{{"EN", wrongJson<typename Kind<T>::Inner>()}};
    else
        return Json(nullptr);
}

// How many members the struct has, from how many initialisers it takes.
struct AnyValue {
    // Converts to whatever type a member has. It is used only inside a requires expression, which
    // is never evaluated, so it needs no body.
    template <typename T>
    operator T() const;
};

// Tells whether R can be brace-initialised with as many values as there are indices. This works
// for aggregates only: a constructor declared in a record would make the answer depend on that
// constructor's parameters.
template <typename R, std::size_t... I>
constexpr bool takesInitialisers(std::index_sequence<I...>)
{
    // clang-format off
    return requires { R{(void(I), AnyValue{})...}; };
    // clang-format on
}

template <typename R, std::size_t N = 0>
constexpr std::size_t memberCount()
{
    // Counts upwards until one more initialiser is refused: a struct of three members takes 1, 2
    // and 3 but not 4, so the result is 3. The limit ends the recursion for a type that takes any
    // number.
    if constexpr (N > 64)
        return N;
    else if constexpr (takesInitialisers<R>(std::make_index_sequence<N + 1>{}))
        return memberCount<R, N + 1>();
    else
        return N;
}

// clang-format off
template <typename R>
constexpr bool hasJson = requires(const R &r) {
    { R::fromJson(Json{}) } -> std::same_as<R>;
    { r.toJson() } -> std::same_as<Json>;
};
// clang-format on

// ---- The suite -----------------------------------------------------------------

template <typename R>
class RecordRuleTest : public ::testing::Test {
};
TYPED_TEST_SUITE_P(RecordRuleTest);

// The records that are read from and written to JSON.
template <typename R>
class JsonRecordRuleTest : public ::testing::Test {
};
TYPED_TEST_SUITE_P(JsonRecordRuleTest);

template <typename... R>
struct TypeList {
    // Exact type match; an empty list holds nothing.
    template <typename T>
    static constexpr bool holds = (std::is_same_v<T, R> || ...);
};

using JsonRecordList =
    TypeList<CountryData, AuthResponseData, FaqData, AgreementTranslationData, AgreementData, ServerCountryModel,
             ServerModel, FeatureItemData, TranslationData, SubDurationData, UserPlanData, UserDetailData,
             PersonalInfoData, TrafficQuotaData, ConnectionHistoryData, DeviceSessionData, InviteUserData, CouponData,
             TicketData, MessageData, MessageSubmitData>;

// True when both sides agree, so it catches a record with a JSON form that is not listed as well
// as a listed record that has lost its JSON form.
template <typename R>
constexpr bool listedRightly = hasJson<R> == JsonRecordList::holds<R>;

TYPED_TEST_P(RecordRuleTest, TableNamesEveryMemberOnce)
{
    using R = TypeParam;
    static_assert(listedRightly<R>,
                  "a record with a JSON form belongs in JsonRecordList and in a JsonRecordRuleTest list");
    // A member added to the struct but not to its table makes the counts differ. A row entered
    // twice could even them out again, which is why names and keys must also be unique.
    EXPECT_EQ(memberCount<R>(), std::tuple_size_v<decltype(R::fields())>);
    QSet<QString> names;
    QSet<QString> keys;
    forEachField<R>([&](const auto &row) {
        EXPECT_FALSE(names.contains(QLatin1String(row.name))) << row.name;
        EXPECT_FALSE(keys.contains(QLatin1String(row.key))) << row.key;
        names.insert(QLatin1String(row.name));
        keys.insert(QLatin1String(row.key));
    });
}

TYPED_TEST_P(RecordRuleTest, EqualityAndHashAgree)
{
    using R = TypeParam;
    const R value = sample<R>(1);
    const R copy = value;
    EXPECT_TRUE(value == copy);
    EXPECT_EQ(qHash(value), qHash(copy));
    // Hashes must agree under a seed other than the default as well, since hash containers pass
    // their own.
    EXPECT_EQ(qHash(value, 7), qHash(copy, 7));
    EXPECT_FALSE(value == R{});
    forEachField<R>([&](const auto &row) {
        R changed = value;
        // One field at a time is changed, so a field that the comparison leaves out is reported by
        // name.
        changed.*row.member = varied(value.*row.member);
        EXPECT_FALSE(changed == value) << row.name;
    });
}

TYPED_TEST_P(RecordRuleTest, TextFormNamesEveryFieldInOrder)
{
    using R = TypeParam;
    const R value = sample<R>(2);
    const QString text = value.toString();
    EXPECT_TRUE(text.startsWith(QLatin1String(R::typeName()) + QLatin1Char('('))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1Char(')')));
    qsizetype at = 0;
    bool first = true;
    forEachField<R>([&](const auto &row) {
        // The label includes the bracket or comma before the name. Without it, "id: " would also
        // be found at the end of a longer name.
        const QString label =
            (first ? QStringLiteral("(") : QStringLiteral(", ")) + QLatin1String(row.name) + QStringLiteral(": ");
        first = false;
        // The search starts at the previous label, so a field shown too early is not found and
        // gives -1. The maximum below then keeps the old position, and the remaining fields are
        // still checked.
        const qsizetype found = text.indexOf(label, at);
        EXPECT_GE(found, at) << row.name << " in " << text.toStdString();
        at = std::max(at, found);
        if (row.secret) {
            using F = typename std::decay_t<decltype(row)>::Value;
            // The unmasked text of the value, which must not appear anywhere in the record's text,
            // not just after its own label.
            const QString secret = record::ValueRules<F>::text(value.*row.member);
            EXPECT_FALSE(text.contains(secret)) << row.name << " shows in " << text.toStdString();
        }
    });
}

TYPED_TEST_P(JsonRecordRuleTest, MissingOrNullKeysGiveTheDefaults)
{
    using R = TypeParam;
    EXPECT_TRUE(R::fromJson(Json::object()) == R{});
    Json nulls = Json::object();
    Json emptyNested = Json::object();
    forEachField<R>([&](const auto &row) {
        using F = typename std::decay_t<decltype(row)>::Value;
        nulls[row.key] = nullptr;
        // An empty object for a nested record must read as that record's default. Optional fields
        // are not given one, because an empty object would fill them and the result would no
        // longer equal R{}.
        if constexpr (record::Record<F>)
            emptyNested[row.key] = Json::object();
    });
    EXPECT_TRUE(R::fromJson(nulls) == R{});
    EXPECT_TRUE(R::fromJson(emptyNested) == R{});
}

TYPED_TEST_P(JsonRecordRuleTest, AValueOfAnotherTypeFailsTheRead)
{
    using R = TypeParam;
    // Starts from a complete, readable object, so that only the key changed below can be the cause
    // of a failure.
    const Json good = sample<R>(3).toJson();
    forEachField<R>([&](const auto &row) {
        using F = typename std::decay_t<decltype(row)>::Value;
        // A field with its own reader sets its own rules on what it accepts, so no wrong type can
        // be assumed for it.
        if (row.reader)
            return;
        Json bad = good;
        bad[row.key] = wrongJson<F>();
        EXPECT_THROW(R::fromJson(bad), TypeError) << row.key;
        // Null marks a kind without elements. For the others the container itself is right and
        // only its content is wrong, which shows that the read checks inside it.
        if (const Json element = wrongElementJson<F>(); !element.is_null()) {
            bad[row.key] = element;
            EXPECT_THROW(R::fromJson(bad), TypeError) << row.key << " element";
        }
    });
    // The top level has to be an object; a list or a text must not pass for a record with all its
    // keys missing.
    EXPECT_THROW(R::fromJson(Json::array()), TypeError);
    EXPECT_THROW(R::fromJson(Json("text")), TypeError);
}

TYPED_TEST_P(JsonRecordRuleTest, WrittenTextReadsBackEqual)
{
    using R = TypeParam;
    // The default record covers empty texts, lists and optionals, the sample covers filled ones.
    for (const R &value : {R{}, sample<R>(4)}) {
        const Json written = value.toJson();
        QStringList keys;
        for (auto it = written.begin(); it != written.end(); ++it)
            keys << QString::fromStdString(it.key());
        QStringList expected;
        forEachField<R>([&](const auto &row) { expected << QLatin1String(row.key); });
        // Compares as ordered lists, so the JSON must hold every key of the table, in table order,
        // even where the value is a default.
        EXPECT_EQ(keys, expected);
        // Goes through real text and the parser, not just the Json object, so escaping and number
        // formats are covered too.
        EXPECT_TRUE(R::fromJson(Json::parse(jsonText(written).toStdString())) == value)
            << value.toString().toStdString();
    }
}

// Each TYPED_TEST_P above must be named here, and a new one has to be added. The registration must
// also come before the instantiations in the including files.
REGISTER_TYPED_TEST_SUITE_P(RecordRuleTest, TableNamesEveryMemberOnce, EqualityAndHashAgree,
                            TextFormNamesEveryFieldInOrder);
REGISTER_TYPED_TEST_SUITE_P(JsonRecordRuleTest, MissingOrNullKeysGiveTheDefaults, AValueOfAnotherTypeFailsTheRead,
                            WrittenTextReadsBackEqual);

} // namespace
} // namespace orlix
