/*
 * Checks how Meta reads three paging counts from JSON, writes them back and compares them. A count
 * may be absent: a missing key and null read alike, and writing gives null, so a round trip
 * returns an equal value. A value that is no number or does not fit 32 bits ends in a TypeError
 * that names the key and the kind of value found, but not the value.
 */
#include "data/client/envelopes/meta.h"

#include "shared/exceptions/error_categories.h"
#include "shared/json/json.h"

#include <gtest/gtest.h>

#include <QSet>

namespace orlix {
namespace {

TEST(Meta, ReadsAnyNumberCutTowardZero)
{
    struct Case {
        const char *json;
        Meta meta;
    };
    // Fractions are cut, not rounded: 2.9 gives 2 and -2.7 gives -2. The third row holds the
    // largest and smallest values that still fit.
    const Case cases[] = {
        {R"({"max_results":25,"page":1.0,"total":7})", Meta{25, 1, 7}},
        {R"({"max_results":2.9,"page":-2.7,"total":0})", Meta{2, -2, 0}},
        {R"({"max_results":2147483647,"page":-2147483648})", Meta{2147483647, -2147483648, std::nullopt}},
        {R"({"max_results":null})", Meta{}},
        {R"({})", Meta{}},
        {R"({"other":"x","page":3})", Meta{std::nullopt, 3, std::nullopt}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Meta::fromJson(Json::parse(c.json)), c.meta) << c.json;
}

TEST(Meta, RejectsWhatIsNoCountWithoutQuotingIt)
{
    // 2147483648 is one above the largest 32-bit value, and -2147483649.5 is still one below the
    // smallest after its fraction is cut.
    for (const char *text :
         {R"({"max_results":"secret-25"})", R"({"page":true})", R"({"total":[1]})", R"({"total":{"n":1}})",
          R"({"total":1e30})", R"({"page":2147483648})", R"({"page":-2147483649.5})",
          R"({"page":18446744073709551615})", R"("secret-25")", R"([1,2])"}) {
        try {
            Meta::fromJson(Json::parse(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const TypeError &e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("secret"))) << e.what();
        }
    }
    try {
        Meta::fromJson(Json::parse(R"({"max_results":"25"})"));
    } catch (const TypeError &e) {
        EXPECT_STREQ(e.what(), R"("_meta"."max_results" is a text, expected a number)");
    }
}

TEST(Meta, TextFormJsonAndEquality)
{
    const Meta full{25, 1, 7};
    const Meta partial{std::nullopt, 1, std::nullopt};
    EXPECT_EQ(full.toString(), QStringLiteral("Meta(maxResults: 25, page: 1, total: 7)"));
    EXPECT_EQ(partial.toString(), QStringLiteral("Meta(maxResults: null, page: 1, total: null)"));
    EXPECT_EQ(full.toJson().dump(), R"({"max_results":25,"page":1,"total":7})");
    EXPECT_EQ(partial.toJson().dump(), R"({"max_results":null,"page":1,"total":null})");
    EXPECT_EQ(Meta::fromJson(full.toJson()), full);
    EXPECT_EQ(Meta::fromJson(partial.toJson()), partial);

    EXPECT_NE(full, partial);
    EXPECT_EQ(qHash(full), qHash(Meta{25, 1, 7}));
    // An absent count differs from every present one, 0 and -1 included.
    const QSet<Meta> set{Meta{}, Meta{0, 0, 0}, Meta{-1, -1, -1}, full, Meta{25, 1, 7}};
    // Five values go in and four remain, because the full one is given twice.
    EXPECT_EQ(set.size(), 4);
}

} // namespace
} // namespace orlix
