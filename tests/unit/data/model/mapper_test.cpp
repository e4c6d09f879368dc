// The conversions from transfer records to entities, with their fallbacks.
#include "data/mapper/account_data_mappers.h"
#include "data/mapper/agreement_data_mapper.h"
#include "data/mapper/auth_response_data_mapper.h"
#include "data/mapper/connection_history_data_mapper.h"
#include "data/mapper/country_data_mapper.h"
#include "data/mapper/faq_data_mapper.h"
#include "data/mapper/pagination_mapper.h"
#include "unit/data/model/record_printer.h"

#include <gtest/gtest.h>

#include <functional>

namespace orlix {
namespace {

using Names = QMap<QString, QString>;
using namespace Qt::StringLiterals;

// An empty translation counts as no translation. The EN entry takes name_en only when it holds
// text, so "" gives way to the plain name "Estonia", while RU keeps its own text.
TEST(CountryDataMapperTest, EmptyLanguageNameFallsBackToThePlainName)
{
    // The record is read from JSON rather than built by hand, so the keys, the conversion and the
    // fallback are all checked in one pass.
    const ServerCountryModel country = CountryDataMapper::toModel(CountryData::fromJson(Json{{"_id", 5},
                                                                                             {"iso_name", "EE"},
                                                                                             {"iso_name_3", "EST"},
                                                                                             {"name", "Estonia"},
                                                                                             {"name_en", ""},
                                                                                             {"name_ru", "Эстония"},
                                                                                             {"with_vpn", true},
                                                                                             {"_created", "c"},
                                                                                             {"_updated", "u"}}));
    // The expected model is filled by position, so a member added to or moved within
    // ServerCountryModel shifts these values. The closing "EE" has no key of its own in the JSON
    // above: it repeats the iso_name value.
    EXPECT_EQ(country, (ServerCountryModel{5, Names{{"EN", "Estonia"}, {"RU", "Эстония"}}, QStringLiteral("Estonia"),
                                           QStringLiteral("c"), QStringLiteral("u"), QStringLiteral("EE"),
                                           QStringLiteral("EST"), true, QStringLiteral("EE")}));
}

// A missing record still gives a names map with both language keys, each with an empty text,
// whereas a default model has no keys at all. The two therefore compare unequal, and code that
// tests for a default model does not match an absent country.
TEST(CountryDataMapperTest, AbsentRecordIsNotTheDefaultCountry)
{
    const ServerCountryModel absent = CountryDataMapper::toModel(std::nullopt);
    EXPECT_EQ(absent.names, (Names{{"EN", ""}, {"RU", ""}}));
    EXPECT_FALSE(absent == ServerCountryModel{});
    // With the names cleared the copy equals the default, which proves that the two empty entries
    // are the only difference.
    ServerCountryModel withoutNames = absent;
    withoutNames.names.clear();
    EXPECT_TRUE(withoutNames == ServerCountryModel{});
}

// The question lacks its English text and the answer its Russian one, so each map needs the
// fallback in a different language. A fallback decided once for the whole record, or for one
// language only, would fail one of the two checks.
TEST(FaqDataMapperTest, EachLanguageFallsBackOnItsOwn)
{
    FaqData data;
    data.question = QStringLiteral("Q");
    data.questionRU = QStringLiteral("Q ru");
    data.answer = QStringLiteral("A");
    data.answerEN = QStringLiteral("A en");
    const FaqModel faq = FaqDataMapper::toModel(data);
    EXPECT_EQ(faq.questionTranslations, (Names{{"EN", "Q"}, {"RU", "Q ru"}}));
    EXPECT_EQ(faq.answerTranslations, (Names{{"EN", "A en"}, {"RU", "A"}}));
}

// Each shown text of the entities, fed what a hostile backend sends: the
// markup stays as written (the views show plain text), the controls that
// reorder or hide text are gone, and the field keeps to its cap.
TEST(ShownTextsMapperTest, ControlsAreRemovedAndEachFieldIsCapped)
{
    // U+202E reverses the direction of the text after it and U+0007 is the bell. Neither has a
    // visible shape, so both are written as escapes.
    const QString hostile = u"<img src=http://127.0.0.1:9/p.png><b>x</b>\u202Eevil\u0007"_s;
    // The same text without the two controls: the tags stay, and "evil" follows the closing tag
    // directly.
    const QString shown = u"<img src=http://127.0.0.1:9/p.png><b>x</b>evil"_s;
    // 2 * 1024 * 1024 is 2097152 characters, more than any cap in the table, so each field fed
    // with it must be cut.
    const QString huge = QString(2 * 1024 * 1024, u'y');

    struct Case {
        const char *name;
        // Each lambda has a type of its own; std::function gives them a common one, so that they
        // fit in one table.
        std::function<QStringList(const QString &)> fields; // the shown fields, fed one text
        qsizetype cap;
    };
    const Case cases[] = {
        {"FAQ",
         [](const QString &t) {
             FaqData data;
             // All three sources get the text. Were a translation left empty, its entry would come
             // from the plain text, and the translation's own path would go unchecked.
             data.question = data.questionEN = data.questionRU = t;
             data.answer = data.answerEN = data.answerRU = t;
             const FaqModel m = FaqDataMapper::toModel(data);
             return QStringList{m.question, m.questionTranslations.value(u"EN"_s),
                                m.questionTranslations.value(u"RU"_s)};
         },
         kMaxShownTitle},
        {"FAQ answer",
         [](const QString &t) {
             // Answers have a case apart from questions because they are held to another cap, and
             // a case carries just one.
             FaqData data;
             data.answer = data.answerEN = data.answerRU = t;
             const FaqModel m = FaqDataMapper::toModel(data);
             return QStringList{m.answer, m.answerTranslations.value(u"EN"_s), m.answerTranslations.value(u"RU"_s)};
         },
         kMaxShownParagraph},
        {"country names",
         [](const QString &t) {
             CountryData data;
             data.name = data.nameEN = data.nameRU = t;
             const ServerCountryModel m = CountryDataMapper::toModel(data);
             return QStringList{m.name, m.names.value(u"EN"_s), m.names.value(u"RU"_s)};
         },
         kMaxShownName},
        {"device session",
         [](const QString &t) {
             DeviceSessionData data;
             data.browser = t;
             // The added letter stands at the end, so the field still starts with the expected
             // text, and in the huge input it falls beyond the cap.
             data.platform = t + u"p"_s;
             data.deviceType = t + u"d"_s;
             const DeviceSessionModel m = DeviceSessionDataMapper::toModel(data);
             return QStringList{m.browser, m.platform, m.deviceType};
         },
         kMaxShownName},
        {"ticket",
         [](const QString &t) {
             TicketData data;
             data.name = t;
             return QStringList{TicketDataMapper::toModel(data).name};
         },
         kMaxShownName},
        {"chat message",
         [](const QString &t) {
             MessageData data;
             data.text = t;
             return QStringList{MessageDataMapper::toModel(data).text};
         },
         kMaxShownParagraph},
        {"connection history",
         [](const QString &t) {
             ConnectionHistoryData data;
             // One text feeds all three sources, so this case checks cleaning and length, not
             // which source ends up in which field.
             data.serverCountry = data.message = data.platform = t;
             const ConnectionHistoryModel m = ConnectionHistoryDataMapper::toModel(data);
             return QStringList{m.countryName, m.protocol, m.deviceName};
         },
         kMaxShownName},
        {"connection history address",
         [](const QString &t) {
             // The address is held to the label cap, not the name cap, hence a row of its own.
             ConnectionHistoryData data;
             data.userIp = t;
             return QStringList{ConnectionHistoryDataMapper::toModel(data).ip};
         },
         kMaxShownLabel},
        {"invited user",
         [](const QString &t) {
             InviteUserData data;
             data.invitedUsername = t;
             return QStringList{InviteUserDataMapper::toModel(data).invitedUsername};
         },
         kMaxShownName},
    };
    for (const Case &c : cases) {
        // Adds the row's name to a failure message, since the checks below are shared by all rows.
        SCOPED_TRACE(c.name);
        // At most cap - 1 characters are compared, so the last character of a cut field is left
        // open: with a cap of 10, the first 9 must match. A field with room to spare must start
        // with the whole expected text.
        for (const QString &field : c.fields(hostile))
            EXPECT_TRUE(field.startsWith(shown.left(qMin(shown.size(), c.cap - 1)))) << field.toStdString();
        // The prefix check says nothing about what follows the prefix, so the controls are looked
        // for in the whole field.
        for (const QString &field : c.fields(hostile)) {
            EXPECT_FALSE(field.contains(QChar(0x202E)));
            EXPECT_FALSE(field.contains(QChar(0x07)));
        }
        // The length must equal the cap, not merely stay below it, so a mapper that drops an
        // overlong text or cuts it too early fails as well.
        for (const QString &field : c.fields(huge))
            EXPECT_EQ(field.size(), c.cap);
    }
}

// No record and a record with nothing in it must give the same model: empty texts and a true flag.
// The flag turns false only when the record says so.
TEST(AuthResponseDataMapperTest, AbsentValuesAreEmptyAndApproved)
{
    EXPECT_EQ(AuthResponseDataMapper::toModel(std::nullopt), (AuthResponseModel{QString(), QString(), true}));
    EXPECT_EQ(AuthResponseDataMapper::toModel(AuthResponseData{}), (AuthResponseModel{QString(), QString(), true}));
    // The flag is the second member of the record but the last of the model, so the positional
    // lists differ in order.
    EXPECT_EQ(AuthResponseDataMapper::toModel(AuthResponseData{QStringLiteral("t"), false, QStringLiteral("r")}),
              (AuthResponseModel{QStringLiteral("t"), QStringLiteral("r"), false}));
}

// The translations arrive with language 2 before language 1 and must stay so; sorting by language
// would swap them.
TEST(AgreementDataMapperTest, KeepsOrderAndAnAbsentLogo)
{
    const AgreementData data = AgreementData::fromJson(Json::parse(R"({"id": 3, "translations": [
        {"language_id": 2, "text": "two", "logo": "l"}, {"language_id": 1, "text": "one"}]})"));
    const AgreementModel page = AgreementDataMapper::toModel(data);
    // This one must stop the test on failure, because at(1) below needs two elements.
    ASSERT_EQ(page.translations.size(), 2);
    EXPECT_EQ(page.id, 3);
    EXPECT_EQ(page.translations.at(0).text, QStringLiteral("two"));
    EXPECT_EQ(page.translations.at(0).logo, QStringLiteral("l"));
    // A logo that was not sent stays nothing rather than becoming an empty text, so the two cases
    // can still be told apart.
    EXPECT_EQ(page.translations.at(1).logo, std::nullopt);
}

TEST(PaginationMapperTest, NumbersTheMetaLacksAreZero)
{
    // The total comes from the meta alone and is not counted from the items: one item without a
    // meta still gives a total of 0.
    EXPECT_EQ(paginationOf(QList<QString>{QStringLiteral("a")}, std::nullopt),
              (PaginationModel<QString>{0, 0, 0, {QStringLiteral("a")}}));
    // Each number falls back by itself: the page stays 2 while its two neighbours become 0.
    EXPECT_EQ(paginationOf(QList<QString>{}, Meta{std::nullopt, 2, std::nullopt}),
              (PaginationModel<QString>{0, 2, 0, {}}));
    EXPECT_EQ(paginationOf(QList<QString>{}, Meta{25, 1, 7}), (PaginationModel<QString>{25, 1, 7, {}}));
}

// The ids run 2, 1, so sorted output would show. The total of 9 is more than the two items sent,
// which shows that it is taken from the meta.
TEST(PaginationMapperTest, ItemsAreConvertedInReplyOrder)
{
    ItemArrayResponse<CountryData> reply;
    reply.meta = Meta{2, 1, 9};
    reply.items = {CountryData::fromJson(Json{{"_id", 2}}), CountryData::fromJson(Json{{"_id", 1}})};
    const auto page = paginationOf(reply, [](const CountryData &c) { return CountryDataMapper::toModel(c); });
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items.at(0).id, 2);
    EXPECT_EQ(page.items.at(1).id, 1);
    EXPECT_EQ(page.total, 9);
    // Only the beginning is compared, up to the first item's id, so the test does not depend on
    // the country's other fields.
    EXPECT_TRUE(page.toString().startsWith(QStringLiteral("PaginationModel(maxResults: 2, page: 1, total: 9, items: "
                                                          "[ServerCountryModel(id: 2, ")));
}

} // namespace
} // namespace orlix
