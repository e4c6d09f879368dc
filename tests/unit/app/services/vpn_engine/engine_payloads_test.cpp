/*
 * Checks how loosely typed engine payloads become a service state, a sorted list of outbound
 * options and a protocol label. The payloads are QVariant trees in which a value may be missing or
 * of the wrong type, and the decoders must answer with defaults and not fail. The helpers item and
 * group build well-formed parts, while the tests for damaged input write their maps by hand.
 */
#include "app/services/vpn_engine/engine_payloads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orlix {
namespace {

// The delay is a QVariant so that a test can also pass text, nothing or a number that fits no int.
QVariantMap item(const QString &tag, const QVariant &delay, const QString &type = {})
{
    return {{QStringLiteral("tag"), tag}, {QStringLiteral("type"), type}, {QStringLiteral("urlTestDelayMs"), delay}};
}

// The type is "selector" even when selectable is false, so the tests show that the selectable
// field decides and not the type.
QVariantMap group(const QString &tag, bool selectable, const QString &selected, const QVariantList &items)
{
    return {{QStringLiteral("tag"), tag},
            {QStringLiteral("type"), QStringLiteral("selector")},
            {QStringLiteral("selectable"), selectable},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("isExpand"), false},
            {QStringLiteral("items"), items}};
}

// Reduces the options to their tags in order, so one comparison covers both which options are
// there and how they are sorted.
QStringList tagsOf(const QList<VpnOutboundOption> &options)
{
    QStringList tags;
    for (const auto &option : options)
        tags << option.tag;
    return tags;
}

TEST(EngineServiceStateDecoding, OnlyTheIntegersZeroToThreeAreStates)
{
    // The type counts as well as the value. The number 2 is started as int or as qlonglong, but
    // the text "2", the double 2.0 and true are stopped, although QVariant::toInt would convert
    // them. Integers outside 0 to 3, such as 7 and -1, are stopped too.
    const struct {
        QVariant payload;
        EngineServiceState expected;
    } cases[] = {
        {0, EngineServiceState::stopped},
        {1, EngineServiceState::starting},
        {2, EngineServiceState::started},
        {3, EngineServiceState::stopping},
        {qlonglong(2), EngineServiceState::started},
        {QVariant(), EngineServiceState::stopped},
        {7, EngineServiceState::stopped},
        {-1, EngineServiceState::stopped},
        {QStringLiteral("2"), EngineServiceState::stopped},
        {2.0, EngineServiceState::stopped},
        {true, EngineServiceState::stopped},
        {QVariantMap{{QStringLiteral("state"), 2}}, EngineServiceState::stopped},
    };
    for (const auto &c : cases)
        EXPECT_EQ(engineServiceStateOf(c.payload), c.expected) << c.payload.toString().toStdString();
}

TEST(OutboundList, AutoFirstThenMeasuredAscendingThenUnmeasuredAndDirectDropped)
{
    // Measured means a delay above 0, so c with 80 comes before a with 120. Then b with -1 and d
    // with 0 follow in the order they arrived. The entry auto leads although it has no
    // measurement, and direct is dropped although its 5 would be the shortest delay.
    const QVariantList items{item("auto", 0),        item("a", 120, "vless"), item("b", -1, "vless"),
                             item("c", 80, "vless"), item("d", 0, "vless"),   item("direct", 5, "direct")};
    const auto update = outboundListOf(QVariantList{group("proxy", true, "c", items)});

    ASSERT_EQ(update.selectorTag, QStringLiteral("proxy"));
    EXPECT_EQ(tagsOf(update.options), (QStringList{"auto", "c", "a", "b", "d"}));
    const VpnOutboundOption &autoOption = update.options.at(0);
    EXPECT_TRUE(autoOption.isAuto);
    EXPECT_TRUE(autoOption.protocol.isEmpty());
    // c is marked as selected because the group names its tag, and it is not the automatic entry.
    EXPECT_EQ(update.options.at(1), (VpnOutboundOption{"c", "vless", 80, true, false}));
    EXPECT_FALSE(update.options.at(2).isSelected);
}

TEST(OutboundList, TheFirstSelectableGroupDecides)
{
    // The first group is not selectable and is passed over. The last one is selectable but comes
    // too late; its items are not merged into the list of main.
    const QVariantList groups{group("auto-group", false, "x", {item("x", 10)}),
                              group("main", true, "y", {item("y", 20)}), group("later", true, "z", {item("z", 5)})};
    const auto update = outboundListOf(groups);
    EXPECT_EQ(update.selectorTag, QStringLiteral("main"));
    EXPECT_EQ(tagsOf(update.options), QStringList{"y"});
}

TEST(OutboundList, WithoutASelectableGroupThereIsNoTagAndNoOption)
{
    EXPECT_FALSE(outboundListOf(QVariantList{group("auto", false, "", {item("a", 1)})}).selectorTag);
    // A selectable group of nothing but "direct" still names the selector.
    const auto onlyDirect = outboundListOf(QVariantList{group("sel", true, "direct", {item("direct", 3)})});
    EXPECT_EQ(onlyDirect.selectorTag, QStringLiteral("sel"));
    EXPECT_TRUE(onlyDirect.options.isEmpty());
}

TEST(OutboundList, MalformedPayloadsReadAsDefaultsWithoutFailing)
{
    const QVariantMap missingEverything{{QStringLiteral("selectable"), true}};
    // Of the three items, 42 and "x" are no maps and are skipped. The map with the number 7 as its
    // tag stays as an option without a tag, which makes the count 1.
    const QVariantMap wrongTypes{
        {QStringLiteral("tag"), 5},
        {QStringLiteral("selectable"), true},
        {QStringLiteral("selected"), QVariantList()},
        {QStringLiteral("items"), QVariantList{42, QStringLiteral("x"), QVariantMap{{QStringLiteral("tag"), 7}}}}};
    // selectable must be a real bool: given as text, it leaves the group out.
    const struct {
        const char *name;
        QVariant payload;
        // No value means that no selectable group was found. An empty string means that one was
        // found but gave no readable tag.
        std::optional<QString> tag;
        int options;
    } cases[] = {
        {"no payload", QVariant(), std::nullopt, 0},
        {"a map, not a list", QVariant(group("g", true, "", {})), std::nullopt, 0},
        {"groups that are no maps", QVariantList{1, QStringLiteral("g")}, std::nullopt, 0},
        {"selectable given as text", QVariantList{QVariantMap{{QStringLiteral("selectable"), QStringLiteral("true")}}},
         std::nullopt, 0},
        {"a group with no fields", QVariantList{missingEverything}, QString(), 0},
        {"fields of the wrong type, items that are no maps", QVariantList{wrongTypes}, QString(), 1},
    };
    for (const auto &c : cases) {
        const auto update = outboundListOf(c.payload);
        EXPECT_EQ(update.selectorTag, c.tag) << c.name;
        EXPECT_EQ(update.options.size(), c.options) << c.name;
        for (const auto &option : update.options) {
            EXPECT_TRUE(option.tag.isEmpty()) << c.name;
            EXPECT_EQ(option.delayMs, 0) << c.name;
        }
    }
}

TEST(OutboundList, DelaysAreTruncatedAndUnholdableNumbersReadAsZero)
{
    // Fractions are cut toward zero, so 120.9 gives 120 and -3.7 gives -3. Casting 1e30, NaN or
    // infinity to int is undefined behaviour, and 2 to the power of 40 does not fit a 32-bit int,
    // so the range must be checked before the conversion. Text is not parsed: "80" gives 0.
    const struct {
        QVariant delay;
        int expected;
    } cases[] = {
        {120.9, 120},
        {-3.7, -3},
        {qlonglong(95), 95},
        {QStringLiteral("80"), 0},
        {1e30, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {qlonglong(1) << 40, 0},
        {QVariant(), 0},
    };
    for (const auto &c : cases) {
        const auto update = outboundListOf(QVariantList{group("p", true, "", {item("x", c.delay)})});
        // Fatal on failure, because first() below must not be called on an empty list.
        ASSERT_EQ(update.options.size(), 1);
        EXPECT_EQ(update.options.first().delayMs, c.expected) << c.delay.toString().toStdString();
    }
}

TEST(ProtocolLabel, TypeFirstThenTheTagsPrefix)
{
    // A type that is not blank wins, trimmed and in lower case. Otherwise the tag's part before
    // its first hyphen is used, also in lower case: Trojan-DE-1 gives trojan and SS-2 gives ss.
    // Without a hyphen, or with one at the very start, there is no prefix and the tag comes back
    // unchanged, so Reality keeps its capital.
    const struct {
        const char *type;
        const char *tag;
        const char *expected;
    } cases[] = {
        {" VLESS ", "de-1", "vless"}, {"", "Trojan-DE-1", "trojan"}, {"", "-x", "-x"},
        {"", "Reality", "Reality"},   {"   ", "SS-2", "ss"},         {"", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveProtocolType(c.type, c.tag), QString::fromUtf8(c.expected)) << c.type << "/" << c.tag;
}

} // namespace
} // namespace orlix
