// The conversions from transfer records to entities, with their fallbacks.
#include "data/mapper/agreement_data_mapper.h"
#include "data/mapper/auth_response_data_mapper.h"
#include "data/mapper/country_data_mapper.h"
#include "data/mapper/faq_data_mapper.h"
#include "data/mapper/pagination_mapper.h"
#include "unit/data/model/record_printer.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using Names = QMap<QString, QString>;

TEST(CountryDataMapperTest, EmptyLanguageNameFallsBackToThePlainName)
{
    const ServerCountryModel country = CountryDataMapper::toModel(CountryData::fromJson(Json{{"_id", 5},
                                                                                             {"iso_name", "EE"},
                                                                                             {"iso_name_3", "EST"},
                                                                                             {"name", "Estonia"},
                                                                                             {"name_en", ""},
                                                                                             {"name_ru", "Эстония"},
                                                                                             {"with_vpn", true},
                                                                                             {"_created", "c"},
                                                                                             {"_updated", "u"}}));
    EXPECT_EQ(country, (ServerCountryModel{5, Names{{"EN", "Estonia"}, {"RU", "Эстония"}}, QStringLiteral("Estonia"),
                                           QStringLiteral("c"), QStringLiteral("u"), QStringLiteral("EE"),
                                           QStringLiteral("EST"), true, QStringLiteral("EE")}));
}

TEST(CountryDataMapperTest, AbsentRecordIsNotTheDefaultCountry)
{
    const ServerCountryModel absent = CountryDataMapper::toModel(std::nullopt);
    EXPECT_EQ(absent.names, (Names{{"EN", ""}, {"RU", ""}}));
    EXPECT_FALSE(absent == ServerCountryModel{});
    ServerCountryModel withoutNames = absent;
    withoutNames.names.clear();
    EXPECT_TRUE(withoutNames == ServerCountryModel{});
}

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

TEST(AuthResponseDataMapperTest, AbsentValuesAreEmptyAndApproved)
{
    EXPECT_EQ(AuthResponseDataMapper::toModel(std::nullopt), (AuthResponseModel{QString(), QString(), true}));
    EXPECT_EQ(AuthResponseDataMapper::toModel(AuthResponseData{}), (AuthResponseModel{QString(), QString(), true}));
    EXPECT_EQ(AuthResponseDataMapper::toModel(AuthResponseData{QStringLiteral("t"), false, QStringLiteral("r")}),
              (AuthResponseModel{QStringLiteral("t"), QStringLiteral("r"), false}));
}

TEST(AgreementDataMapperTest, KeepsOrderAndAnAbsentLogo)
{
    const AgreementData data = AgreementData::fromJson(Json::parse(R"({"id": 3, "translations": [
        {"language_id": 2, "text": "two", "logo": "l"}, {"language_id": 1, "text": "one"}]})"));
    const AgreementModel page = AgreementDataMapper::toModel(data);
    ASSERT_EQ(page.translations.size(), 2);
    EXPECT_EQ(page.id, 3);
    EXPECT_EQ(page.translations.at(0).text, QStringLiteral("two"));
    EXPECT_EQ(page.translations.at(0).logo, QStringLiteral("l"));
    EXPECT_EQ(page.translations.at(1).logo, std::nullopt);
}

TEST(PaginationMapperTest, NumbersTheMetaLacksAreZero)
{
    EXPECT_EQ(paginationOf(QList<QString>{QStringLiteral("a")}, std::nullopt),
              (PaginationModel<QString>{0, 0, 0, {QStringLiteral("a")}}));
    EXPECT_EQ(paginationOf(QList<QString>{}, Meta{std::nullopt, 2, std::nullopt}),
              (PaginationModel<QString>{0, 2, 0, {}}));
    EXPECT_EQ(paginationOf(QList<QString>{}, Meta{25, 1, 7}), (PaginationModel<QString>{25, 1, 7, {}}));
}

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
    EXPECT_TRUE(page.toString().startsWith(QStringLiteral("PaginationModel(maxResults: 2, page: 1, total: 9, items: "
                                                          "[ServerCountryModel(id: 2, ")));
}

} // namespace
} // namespace orlix
