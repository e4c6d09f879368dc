// What the record kernel adds beyond the generic rule: whole numbers cut
// toward zero within their field's range, readers of a field's own, keyword
// members, masked secrets, real numbers in the text form, and error messages
// that name where a read failed but never the value found there.
#include "shared/record/record_json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orlix {
namespace {

// Numbers given as text are read leniently, as some backend fields need.
qint64 lenientCount(const Json &value)
{
    // Spaces around the digits are dropped, and a text that is not a number gives 0, as toLongLong
    // does on failure.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed().toLongLong();
    // The fraction is cut, not rounded: -3.7 gives -3. Null, lists and other kinds give 0 instead
    // of failing the read.
    return value.is_number() ? qint64(std::trunc(value.get<double>())) : 0;
}

// A small record with one field for each behaviour under test. The default of large is -1, so a
// field left at its default can be told from one read as 0.
struct Probe {
    int small = 0;
    qint64 large = -1;
    double real = 0.0;
    bool isAuto = false;
    qint64 lenient = 0;
    QString token;
    QList<QString> tags;

    // A single text serves as both JSON key and shown name; two texts give them separately, as a
    // member cannot be called auto. The row order is also the order of the text form, which a test
    // below spells out in full.
    static constexpr auto fields()
    {
        using record::field;
        return std::tuple{field("small", &Probe::small),
                          field("large", &Probe::large),
                          field("real", &Probe::real),
                          field("auto", "auto", &Probe::isAuto),
                          field("lenient", "lenient", &Probe::lenient, &lenientCount),
                          field("token", &Probe::token).masked(),
                          field("tags", &Probe::tags)};
    }
    // Brings in the conversions that the struct does not declare itself, such as fromJson, toJson
    // and toString.
    ORLIX_JSON_RECORD(Probe)
};

struct NumberCase {
    const char *name;
    const char *json;
    std::optional<qint64> small; // nothing: the read fails
    std::optional<qint64> large;
};

// GoogleTest finds this by its argument's type and prints the case by name in its messages.
void PrintTo(const NumberCase &c, std::ostream *out)
{
    *out << c.name;
}

class WholeNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumberTest, IsCutTowardZeroWithinItsRange)
{
    const NumberCase &c = GetParam();
    const Json value = Json::parse(c.json);
    // Puts the number under one key at a time. With both keys in one object, 2147483648 would fail
    // on small and hide that large accepts it.
    const auto readAs = [&](const char *key) -> std::optional<qint64> {
        try {
            const Probe probe = Probe::fromJson(Json{{key, value}});
            return std::string(key) == "small" ? qint64(probe.small) : probe.large;
        } catch (const TypeError &) {
            // Only a TypeError counts as a refused read; another exception escapes and fails the
            // test.
            return std::nullopt;
        }
    };
    EXPECT_EQ(readAs("small"), c.small);
    EXPECT_EQ(readAs("large"), c.large);
}

// The fraction is cut before the range is checked, so 2147483647.9 still fits an int.
// 9007199254740993 is 2^53 + 1, which a double cannot hold, so reading it exactly rules out a
// detour through double. 9223372036854775808 is one past the largest qint64, and 9.3e18 is beyond
// it too.
INSTANTIATE_TEST_SUITE_P(
    Numbers, WholeNumberTest,
    ::testing::Values(NumberCase{"Fraction", "2.9", 2, 2}, NumberCase{"NegativeFraction", "-2.9", -2, -2},
                      NumberCase{"Exponent", "1e3", 1000, 1000}, NumberCase{"Huge", "1e30", std::nullopt, std::nullopt},
                      NumberCase{"IntMax", "2147483647", 2147483647, 2147483647},
                      NumberCase{"BeyondInt", "2147483648", std::nullopt, 2147483648LL},
                      NumberCase{"BelowInt", "-2147483649", std::nullopt, -2147483649LL},
                      NumberCase{"FractionBeyondInt", "2147483647.9", 2147483647, 2147483647},
                      NumberCase{"ExactLarge", "9007199254740993", std::nullopt, 9007199254740993LL},
                      NumberCase{"Int64Max", "9223372036854775807", std::nullopt, 9223372036854775807LL},
                      NumberCase{"BeyondInt64", "9223372036854775808", std::nullopt, std::nullopt},
                      NumberCase{"RealAtInt64Limit", "9.3e18", std::nullopt, std::nullopt},
                      NumberCase{"Text", R"("12")", std::nullopt, std::nullopt},
                      NumberCase{"Flag", "true", std::nullopt, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecordKernelTest, FieldDefaultIsWhatAMissingKeyGives)
{
    EXPECT_EQ(Probe::fromJson(Json::object()).large, -1);
    // An explicit null counts as a missing key, so it gives the field's default of -1, not 0.
    EXPECT_EQ(Probe::fromJson(Json{{"large", nullptr}}).large, -1);
}

// A text or a list would fail the read of an ordinary number field; here the field's reader
// decides, and the list becomes 0.
TEST(RecordKernelTest, OwnReaderReplacesTheRuleOfItsKind)
{
    EXPECT_EQ(Probe::fromJson(Json{{"lenient", " 42 "}}).lenient, 42);
    EXPECT_EQ(Probe::fromJson(Json{{"lenient", -3.7}}).lenient, -3);
    EXPECT_EQ(Probe::fromJson(Json{{"lenient", Json::array()}}).lenient, 0);
    EXPECT_EQ(Probe::fromJson(Json{{"lenient", nullptr}}).lenient, 0);
}

TEST(RecordKernelTest, KeywordMemberKeepsItsKeyAndName)
{
    Probe probe;
    probe.isAuto = true;
    EXPECT_EQ(probe.toJson().at("auto"), Json(true));
    // The commas on both sides pin the whole entry, so a longer name ending in "auto" would not
    // match.
    EXPECT_TRUE(probe.toString().contains(QStringLiteral(", auto: true,")));
    EXPECT_TRUE(Probe::fromJson(Json{{"auto", true}}).isAuto);
}

TEST(RecordKernelTest, TextFormShowsRealsAsWrittenAndHidesSecrets)
{
    Probe probe;
    probe.real = 5.0;
    probe.token = QStringLiteral("tok-1234567890");
    probe.tags = {QStringLiteral("a"), QStringLiteral("b")};
    // The token has 14 characters: ten become stars and the last four stay.
    EXPECT_EQ(probe.toString(), QStringLiteral("Probe(small: 0, large: -1, real: 5.0, auto: false, lenient: 0, "
                                               "token: **********7890, tags: [a, b])"));
    const std::pair<double, const char *> reals[] = {
        {0.25, "0.25"}, {-3.0, "-3.0"}, {1e21, "1e+21"}, {NAN, "NaN"}, {-INFINITY, "-Infinity"}};
    // The texts are compared, not the numbers, since NaN is not equal even to itself. A whole real
    // keeps its ".0", which sets it apart from an integer.
    for (const auto &[value, text] : reals) {
        EXPECT_EQ(record::realText(value), QLatin1String(text));
    }
}

TEST(RecordKernelTest, ListsAreEqualOnlyInTheSameOrder)
{
    Probe ab;
    ab.tags = {QStringLiteral("a"), QStringLiteral("b")};
    Probe ba;
    ba.tags = {QStringLiteral("b"), QStringLiteral("a")};
    Probe ab2 = ab;
    EXPECT_FALSE(ab == ba);
    EXPECT_TRUE(ab == ab2);
    // Equal records must have equal hashes. Nothing is asked of the hashes of ab and ba, because
    // unequal records may collide.
    EXPECT_EQ(qHash(ab), qHash(ab2));
}

// The place is given as record, key and list index counted from 0: "fine" is element 0, so the
// number is reported at [1]. The value itself must stay out because a message may travel further
// than the data.
TEST(RecordKernelTest, FailedReadNamesThePlaceButNotTheValue)
{
    try {
        Probe::fromJson(Json{{"tags", Json::array({"fine", 1234567})}});
        // Reached only if the read did not throw.
        FAIL() << "read a number as a text";
    } catch (const TypeError &error) {
        const std::string message = error.what();
        EXPECT_EQ(message, R"(Probe."tags"[1] is a number, expected a text)");
        EXPECT_EQ(message.find("1234567"), std::string::npos);
    }
    try {
        Probe::fromJson(Json{{"small", "secret-ish"}});
        FAIL() << "read a text as a number";
    } catch (const TypeError &error) {
        EXPECT_EQ(std::string(error.what()), R"(Probe."small" is a text, expected a number)");
    }
}

} // namespace
} // namespace orlix
