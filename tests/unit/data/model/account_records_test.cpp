// The account area's records: the readers' defaults and lenient fields, and
// the conversions to entities with their fallbacks.
#include "data/mapper/account_data_mappers.h"
#include "data/mapper/connection_history_data_mapper.h"
#include "data/mapper/user_detail_data_mapper.h"
#include "data/mapper/user_plan_data_mapper.h"
#include "unit/data/model/record_printer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orlix {
namespace {

Json parsed(const char *text)
{
    return Json::parse(text);
}

// ---- Account and plans ---------------------------------------------------------

TEST(UserDetailRecordTest, ConnectionCountIsMinusOneOnlyWhenLeftOut)
{
    // Null counts as left out and gives -1, while a sent 0 stays 0, so "unknown" and "never
    // connected" remain distinct.
    EXPECT_EQ(UserDetailData::fromJson(parsed("{}")).numberOfVpnConnects, -1);
    EXPECT_EQ(UserDetailData::fromJson(parsed(R"({"number_of_vpn_connects":null})")).numberOfVpnConnects, -1);
    // A fraction is cut off and not rounded: 2.9 becomes 2.
    EXPECT_EQ(UserDetailData::fromJson(parsed(R"({"number_of_vpn_connects":2.9})")).numberOfVpnConnects, 2);
    EXPECT_EQ(UserDetailData::fromJson(parsed(R"({"number_of_vpn_connects":0})")).numberOfVpnConnects, 0);
    // JSON does not separate whole from real numbers, so 5 has to be readable as a real amount and
    // 3.0 as a whole count.
    const UserDetailData numbers = UserDetailData::fromJson(parsed(R"({"invited_amount":5,"invited_count":3.0})"));
    EXPECT_EQ(numbers.invitedAmount, 5.0);
    EXPECT_EQ(numbers.invitedCount, 3);
}

TEST(UserDetailRecordTest, AbsentAndEmptyPlanListsStayDifferentThroughTheMapper)
{
    const UserDetailModel absent = UserDetailDataMapper::toModel(UserDetailData::fromJson(parsed("{}")));
    const UserDetailModel null =
        UserDetailDataMapper::toModel(UserDetailData::fromJson(parsed(R"({"_active_plans":null})")));
    const UserDetailModel empty =
        UserDetailDataMapper::toModel(UserDetailData::fromJson(parsed(R"({"_active_plans":[]})")));
    // No value means that the reply said nothing about active plans; an empty list means that it
    // said there are none. Code that turns one into the other loses this difference.
    EXPECT_FALSE(absent.activePlans.has_value());
    EXPECT_EQ(absent, null);
    ASSERT_TRUE(empty.activePlans.has_value());
    EXPECT_TRUE(empty.activePlans->isEmpty());
    EXPECT_FALSE(empty == absent);
}

TEST(UserDetailRecordTest, MissingLastPlanBecomesTheEmptyPlan)
{
    const UserDetailModel account = UserDetailDataMapper::toModel(UserDetailData::fromJson(parsed("{}")));
    // The mapper fills in a default plan, so a value here does not prove that the account ever had
    // a plan. isMainPlan() and isInForce() are what tell the two apart.
    ASSERT_TRUE(account.lastPlan.has_value());
    EXPECT_EQ(*account.lastPlan, UserPlanModel{});
    EXPECT_FALSE(account.lastPlan->isMainPlan());
    EXPECT_FALSE(account.lastPlan->isInForce());

    // The empty account is not what an empty reply gives.
    EXPECT_FALSE(account == UserDetailModel::empty());
    // Differs from a mapped empty reply on each point checked here: the count is 0 instead of -1,
    // there is no last plan instead of a default one, and the active list is present instead of
    // absent.
    EXPECT_EQ(UserDetailModel::empty().numberOfVpnConnects, 0);
    EXPECT_FALSE(UserDetailModel::empty().lastPlan.has_value());
    ASSERT_TRUE(UserDetailModel::empty().activePlans.has_value());
    EXPECT_TRUE(UserDetailModel::empty().activePlans->isEmpty());
}

TEST(UserDetailRecordTest, EmbeddedPlansAreMappedInOrder)
{
    // Each id is different, so a plan put in the wrong place or order shows up at once. Only the
    // second active plan carries a nested tariff, with id 9.
    const UserDetailModel account = UserDetailDataMapper::toModel(UserDetailData::fromJson(parsed(R"({
        "_id": 42, "username": "a@b.c",
        "_last_plan": {"_id": 3, "type_": 3, "state": 1},
        "_active_plans": [{"_id": 1, "type_": 1, "state": 1}, {"_id": 2, "type_": 2, "plan": {"_id": 9}}]
    })")));
    EXPECT_EQ(account.id, 42);
    EXPECT_EQ(account.lastPlan->id, 3);
    ASSERT_EQ(account.activePlans->size(), 2);
    EXPECT_EQ(account.activePlans->at(0).type, 1);
    EXPECT_EQ(account.activePlans->at(1).activePlanDetails.id, 9);
}

// One malformed reply; the name becomes part of the test's name.
struct UnreadableCase {
    const char *name;
    const char *json;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the struct. Without it, failures would print the raw bytes of the two pointers.
void PrintTo(const UnreadableCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnreadableAccountTest : public ::testing::TestWithParam<UnreadableCase> {};

// One value of the wrong type rejects the whole account, however deep it sits. Only missing and
// null values get defaults.
TEST_P(UnreadableAccountTest, FailsInsteadOfDefaulting)
{
    EXPECT_THROW(UserDetailData::fromJson(parsed(GetParam().json)), TypeError);
}

// The wrong type moves deeper from case to case: a field of the account, a list element after a
// valid one, a field of a plan, then entries in the lists of its tariff. In the second case {} is
// readable as a plan, so it is the 3 that fails.
INSTANTIATE_TEST_SUITE_P(
    Replies, UnreadableAccountTest,
    ::testing::Values(UnreadableCase{"IdAsText", R"({"_id":"17"})"},
                      UnreadableCase{"PlanElementNotAnObject", R"({"_active_plans":[{}, 3]})"},
                      UnreadableCase{"PlanStateAsText", R"({"_last_plan":{"state":"1"}})"},
                      UnreadableCase{"FeatureOfWrongType", R"({"_last_plan":{"plan":{"features":["a",1]}}})"},
                      UnreadableCase{"TranslationNotAnObject", R"({"_last_plan":{"plan":{"translations":["en"]}}})"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UserPlanRecordTest, TypeComesFromTypeUnderscoreOnlyAndTheTariffKeepsBothIdsAndTypes)
{
    // Had the reader taken the plain key, type would be 2 and the plan would count as a main plan.
    // It stays 0 instead.
    const UserPlanData plan = UserPlanData::fromJson(parsed(R"({"type": 2, "state": 1})"));
    EXPECT_EQ(plan.type, 0);
    EXPECT_FALSE(UserPlanDataMapper::toModel(plan).isMainPlan());

    // The tariff reads both spellings as separate fields: _id gives id 5, id gives newId 7, type_
    // gives type 1 and type gives typE 3. Swapping two keys would still compile, so distinct
    // numbers are used.
    const SubDurationModel tariff = SubDurationDataMapper::toModel(SubDurationData::fromJson(
        parsed(R"({"_id": 5, "id": 7, "type_": 1, "type": 3, "price": 10, "duration": 30.9, "features": []})")));
    EXPECT_EQ(tariff.id, 5);
    EXPECT_EQ(tariff.newId, 7);
    EXPECT_EQ(tariff.type, 1);
    EXPECT_EQ(tariff.typE, 3);
    EXPECT_EQ(tariff.price, 10.0);
    // The duration is cut to a whole number, so 30.9 gives 30.
    EXPECT_EQ(tariff.duration, 30);
    EXPECT_TRUE(tariff.features.isEmpty());
}

TEST(UserPlanRecordTest, MissingOrNullTariffIsTheEmptyTariff)
{
    // activePlanDetails is a plain value and not an optional, so a missing tariff can be
    // recognised only by comparing it with a default one.
    EXPECT_EQ(UserPlanData::fromJson(parsed("{}")).activePlanDetails, SubDurationData{});
    EXPECT_EQ(UserPlanData::fromJson(parsed(R"({"plan":null})")).activePlanDetails, SubDurationData{});
    // A default record maps to a default entity, so the conversion adds no values of its own.
    EXPECT_EQ(UserPlanDataMapper::toModel(UserPlanData{}), UserPlanModel{});
}

TEST(UserPlanRecordTest, FeatureLinesKeepTheirOrderAndAMissingIconIsEmpty)
{
    const SubDurationModel tariff = SubDurationDataMapper::toModel(SubDurationData::fromJson(parsed(R"({
        "translations": [{"language_id": 2, "features_items": [{"text": "x"}, {"text": "y", "icon": "star"}]}]
    })")));
    ASSERT_EQ(tariff.translations.size(), 1);
    const TranslationModel &russian = tariff.translations.first();
    EXPECT_EQ(russian.languageId, 2);
    // The first line has no icon and maps to an empty string; the second keeps its own. The list
    // also fixes the order, x before y.
    EXPECT_EQ(russian.featuresItems,
              (QList<FeatureModel>{{QStringLiteral("x"), QString()}, {QStringLiteral("y"), QStringLiteral("star")}}));
    // The record still knows that the icon was missing. Only the conversion to the entity drops
    // that difference.
    EXPECT_FALSE(FeatureItemData::fromJson(parsed(R"({"text":"x"})")).icon.has_value());
}

TEST(UserPlanRecordTest, MainPlansAreTypesOneToThree)
{
    // 0 and 4 are the direct neighbours of the accepted range, so a bound that is off by one fails
    // here.
    for (const qint64 type : {-1, 0, 4, 5}) {
        UserPlanModel plan;
        plan.type = type;
        EXPECT_FALSE(plan.isMainPlan()) << type;
    }
    for (const qint64 type : {1, 2, 3}) {
        UserPlanModel plan;
        plan.type = type;
        EXPECT_TRUE(plan.isMainPlan()) << type;
    }
}

// ---- Personal information and quota ------------------------------------------

struct WholeCase {
    // The JSON text of the value alone, quotes included where the value is a string; the test puts
    // it under a key itself.
    const char *json;
    qint64 expected;
};

class LenientWholeNumberTest : public ::testing::TestWithParam<WholeCase> {};

// Unlike the strict ids elsewhere, this field falls back to 0 for anything it can't read, so one
// odd value does not cost the user the whole reply.
TEST_P(LenientWholeNumberTest, NeverRejectsTheReply)
{
    const Json reply = Json{{"country_id", Json::parse(GetParam().json)}};
    EXPECT_EQ(PersonalInfoData::fromJson(reply).countryId, GetParam().expected) << GetParam().json;
}

// Numbers are cut toward zero, so -42.9 gives -42. Text is trimmed first and may hold a fraction,
// an exponent or signed hex; a leading zero does not mean octal. Values outside the signed 64-bit
// range give 0 and are not clamped. The largest value has to survive exactly from text, which a
// detour through double could not do: it would round up to one more.
INSTANTIATE_TEST_SUITE_P(
    Values, LenientWholeNumberTest,
    ::testing::Values(WholeCase{"42", 42}, WholeCase{"42.9", 42}, WholeCase{"-42.9", -42}, WholeCase{R"("42")", 42},
                      WholeCase{R"(" 42 ")", 42}, WholeCase{R"("42.7")", 42}, WholeCase{R"("1e3")", 1000},
                      WholeCase{R"("042")", 42}, WholeCase{R"("0x1F")", 31}, WholeCase{R"("-0x10")", -16},
                      WholeCase{R"("abc")", 0}, WholeCase{R"("")", 0}, WholeCase{"true", 0}, WholeCase{"[1]", 0},
                      WholeCase{R"({"a":1})", 0}, WholeCase{"null", 0}, WholeCase{R"("NaN")", 0},
                      WholeCase{R"("Infinity")", 0}, WholeCase{"1e30", 0}, WholeCase{R"("1e30")", 0},
                      WholeCase{R"("9223372036854775807")", 9223372036854775807LL},
                      WholeCase{R"("9223372036854775808")", 0}, WholeCase{"18446744073709551615", 0}));

struct RealCase {
    // The JSON text of the value alone, placed under the latitude key by the test.
    const char *json;
    double expected; // NaN: a NaN is expected
};

class LenientRealNumberTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(LenientRealNumberTest, NeverRejectsTheReply)
{
    const double read = PersonalInfoData::fromJson(Json{{"latitude", Json::parse(GetParam().json)}}).latitude;
    // NaN is not equal even to itself, so comparing with EXPECT_EQ would fail on a correct result.
    if (std::isnan(GetParam().expected))
        EXPECT_TRUE(std::isnan(read)) << GetParam().json;
    else
        EXPECT_EQ(read, GetParam().expected) << GetParam().json;
}

// Text may be padded and use an exponent: " -1.5e2 " gives -150. Unlike the whole-number reader,
// this one passes on NaN and infinity when they are spelled out in full, so its result need not be
// finite. The short form inf is not recognised and gives 0.
INSTANTIATE_TEST_SUITE_P(Values, LenientRealNumberTest,
                         ::testing::Values(RealCase{"55.75", 55.75}, RealCase{"55", 55.0},
                                           RealCase{R"("55.75")", 55.75}, RealCase{R"(" -1.5e2 ")", -150.0},
                                           RealCase{R"("abc")", 0.0}, RealCase{"null", 0.0}, RealCase{"false", 0.0},
                                           RealCase{R"("NaN")", std::nan("")}, RealCase{R"("-Infinity")", -INFINITY},
                                           RealCase{R"("inf")", 0.0}));

TEST(PersonalInfoRecordTest, StatusComesFromTheUnderscoredKeyAndTextsAreStrict)
{
    // A plain status key is ignored without an error, so reading the wrong key would show up only
    // as an empty status.
    EXPECT_EQ(PersonalInfoData::fromJson(parsed(R"({"status":"OK"})")).status, QString());
    EXPECT_EQ(PersonalInfoData::fromJson(parsed(R"({"_status":"OK"})")).status, QStringLiteral("OK"));
    // The leniency covers the number fields above. A number where text belongs still rejects the
    // reply.
    EXPECT_THROW(PersonalInfoData::fromJson(parsed(R"({"city":12})")), TypeError);
}

// A whole reply, not just the quota in it, since the reader under test looks up the key itself.
struct QuotaCase {
    const char *name;
    const char *reply;
};

void PrintTo(const QuotaCase &c, std::ostream *out)
{
    *out << c.name;
}

class EmptyQuotaTest : public ::testing::TestWithParam<QuotaCase> {};

// Whatever stands under the key, if it is not an object it counts as no quota and raises no error.
TEST_P(EmptyQuotaTest, ReplyWithoutAQuotaObjectGivesTheEmptyQuota)
{
    const TrafficQuotaModel quota =
        TrafficQuotaDataMapper::toModel(TrafficQuotaData::fromResponseJson(parsed(GetParam().reply)));
    EXPECT_EQ(quota, TrafficQuotaModel{});
    // Equal values must have equal hashes, or lookups in a QHash would miss them.
    EXPECT_EQ(qHash(quota), qHash(TrafficQuotaModel{}));
}

// A list and a text are accepted here although they have the wrong type; the strict reading starts
// only once an object is found.
INSTANTIATE_TEST_SUITE_P(Replies, EmptyQuotaTest,
                         ::testing::Values(QuotaCase{"NoQuota", "{}"}, QuotaCase{"NullQuota", R"({"quota":null})"},
                                           QuotaCase{"ListQuota", R"({"quota":[]})"},
                                           QuotaCase{"TextQuota", R"({"quota":"none"})"},
                                           QuotaCase{"EmptyQuota", R"({"quota":{}})"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TrafficQuotaRecordTest, QuotaObjectIsReadStrictly)
{
    const TrafficQuotaData quota = TrafficQuotaData::fromResponseJson(
        parsed(R"({"quota": {"is_limited": true, "total_bytes": 1073741824.0, "used_bytes": 52428800}})"));
    // The real number 1073741824.0 is read as a whole one, and the text field missing from the
    // reply becomes an empty string.
    EXPECT_EQ(quota, (TrafficQuotaData{true, QString(), 1073741824, 52428800}));
    // Inside the quota object a number sent as text is an error, unlike the lenient fields of the
    // personal information.
    EXPECT_THROW(TrafficQuotaData::fromResponseJson(parsed(R"({"quota":{"used_bytes":"1"}})")), TypeError);
    // The reply itself has to be an object. A list is forgiven only as the value of the quota key.
    EXPECT_THROW(TrafficQuotaData::fromResponseJson(parsed("[]")), TypeError);
}

// ---- Connection history ------------------------------------------------------------

TEST(ConnectionHistoryQueryTest, DatesAreCalendarDaysWithAnUnpaddedYear)
{
    ConnectionHistoryQueryModel query;
    query.page = 1;
    query.maxResults = 100; // ignored: always 25
    // The time of day close to midnight has to vanish: only the calendar day is sent.
    query.dateFrom = QDateTime(QDate(2024, 3, 7), QTime(23, 59), Qt::LocalTime);
    // Compares the complete text, so the order of the keys is fixed too, and the unset upper bound
    // has to be missing rather than null.
    EXPECT_EQ(jsonText(ConnectionHistoryQueryDataMapper::toData(query).toJson()),
              QStringLiteral(R"({"page":1,"max_results":25,"date_from":"2024-03-07"})"));

    query.page = 2;
    query.dateFrom = std::nullopt;
    EXPECT_EQ(jsonText(ConnectionHistoryQueryDataMapper::toData(query).toJson()),
              QStringLiteral(R"({"page":2,"max_results":25})"));

    // A three-digit year is written as 987 without a leading zero, while month and day are always
    // padded to two digits.
    query.dateFrom = QDateTime(QDate(987, 1, 5), QTime(0, 0), Qt::UTC);
    query.dateTo = QDateTime(QDate(2024, 4, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(jsonText(ConnectionHistoryQueryDataMapper::toData(query).toJson()),
              QStringLiteral(R"({"page":2,"max_results":25,"date_from":"987-01-05","date_to":"2024-04-01"})"));

    query.dateTo = QDateTime(); // invalid: no bound
    // An invalid date is treated like an unset one, so no malformed date reaches the query.
    EXPECT_FALSE(ConnectionHistoryQueryDataMapper::toData(query).dateTo.has_value());
}

TEST(ConnectionHistoryQueryTest, DayIsTheMomentsOwnDay)
{
    // 23:30 on the 7th two hours east of UTC is still the 7th there.
    const QDateTime east(QDate(2024, 3, 7), QTime(23, 30), Qt::OffsetFromUTC, 2 * 3600);
    // The day is taken without converting to another zone. One hour further east the same moment
    // is 00:30 on the 8th, so a conversion to local time could shift the filter by a day.
    EXPECT_EQ(ConnectionHistoryQueryDataMapper::formatDate(east), QStringLiteral("2024-03-07"));
}

struct StatusCase {
    // A complete history row as JSON, because the result can depend on two of its keys.
    const char *row;
    ConnectionHistoryStatus expected;
};

class HistoryStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(HistoryStatusTest, StatusIsReadLenientlyAndMapped)
{
    // Passes through both steps, since reader and mapper together decide the final status.
    const auto row = ConnectionHistoryDataMapper::toModel(ConnectionHistoryData::fromJson(parsed(GetParam().row)));
    EXPECT_EQ(row.status, GetParam().expected) << GetParam().row;
}

// A status that is present wins, even over is_active. Text that is not recognised, differs in case
// or is no text at all gives unknown, not an error. Only when status is missing or null does
// is_active decide: true gives active, false or missing gives success. The text failed is the one
// that changes its name, to problem.
INSTANTIATE_TEST_SUITE_P(
    Rows, HistoryStatusTest,
    ::testing::Values(StatusCase{R"({"status":"failed"})", ConnectionHistoryStatus::problem},
                      StatusCase{R"({"status":"active"})", ConnectionHistoryStatus::active},
                      StatusCase{R"({"status":"pending"})", ConnectionHistoryStatus::pending},
                      StatusCase{R"({"status":"success","is_active":true})", ConnectionHistoryStatus::success},
                      StatusCase{R"({"status":"unknown"})", ConnectionHistoryStatus::unknown},
                      StatusCase{R"({"status":"throttled"})", ConnectionHistoryStatus::unknown},
                      StatusCase{R"({"status":"FAILED"})", ConnectionHistoryStatus::unknown},
                      StatusCase{R"({"status":3})", ConnectionHistoryStatus::unknown},
                      StatusCase{R"({"status":true})", ConnectionHistoryStatus::unknown},
                      StatusCase{R"({"is_active":true})", ConnectionHistoryStatus::active},
                      StatusCase{R"({"status":null,"is_active":false})", ConnectionHistoryStatus::success},
                      StatusCase{"{}", ConnectionHistoryStatus::success}));

TEST(ConnectionHistoryRowTest, EmptyRowHasNoDurationAndEmptyTexts)
{
    const ConnectionHistoryModel row =
        ConnectionHistoryDataMapper::toModel(ConnectionHistoryData::fromJson(parsed("{}")));
    EXPECT_EQ(row.id, 0);
    // -1 marks an unknown duration, so it must not be added up or shown as a number of seconds.
    EXPECT_EQ(row.durationSeconds, -1);
    EXPECT_EQ(row.countryCode, QString());
    EXPECT_EQ(row.startedAt, QString());
    // The whole text is compared, so adding, renaming or reordering a field of the entity has to
    // be followed here.
    EXPECT_EQ(row.toString(),
              QStringLiteral("ConnectionHistoryModel(id: 0, status: ConnectionHistoryStatus.success, isActive: false, "
                             "countryCode: , countryName: , ip: , startedAt: , durationSeconds: -1, protocol: , "
                             "deviceName: )"));
    // The record prints the status under its own name, failed, where the entity would say problem.
    EXPECT_EQ(ConnectionHistoryData::fromJson(parsed(R"({"status":"failed"})")).toString(),
              QStringLiteral("ConnectionHistoryData(date: , durationSeconds: -1, isActive: false, "
                             "status: ConnectionHistoryStatusData.failed, message: , platform: , serverCountry: , "
                             "userIp: )"));
}

TEST(ConnectionHistoryRowTest, FieldsGoWhereTheScreenLooksForThem)
{
    // Several keys change their meaning on the way: message becomes the protocol, platform the
    // device name, and server_country feeds both the country code and the country name.
    const ConnectionHistoryModel row = ConnectionHistoryDataMapper::toModel(ConnectionHistoryData::fromJson(parsed(R"({
        "date": "2024-04-01T10:00:00Z", "duration_seconds": 12.7, "message": "wireguard", "platform": "desktop",
        "server_country": "de", "user_ip": "203.0.113.7"
    })")));
    // The code is the two-letter country in upper case; the name keeps the spelling that was sent.
    EXPECT_EQ(row.countryCode, QStringLiteral("DE"));
    EXPECT_EQ(row.countryName, QStringLiteral("de"));
    EXPECT_EQ(row.durationSeconds, 12);
    EXPECT_EQ(row.protocol, QStringLiteral("wireguard"));
    EXPECT_EQ(row.deviceName, QStringLiteral("desktop"));
    EXPECT_EQ(row.ip, QStringLiteral("203.0.113.7"));
    EXPECT_EQ(row.startedAt, QStringLiteral("2024-04-01T10:00:00Z"));

    // Lengths 3, 7 and 1 are no country codes, so the code stays empty while the name still
    // carries the text.
    for (const char *country : {"usa", "Germany", "d"}) {
        const auto other =
            ConnectionHistoryDataMapper::toModel(ConnectionHistoryData::fromJson(Json{{"server_country", country}}));
        EXPECT_EQ(other.countryCode, QString()) << country;
        EXPECT_EQ(other.countryName, QString::fromUtf8(country));
    }
    // Null counts as missing and gives the same -1. A number sent as text is an error, although
    // status in the same row is read leniently.
    EXPECT_EQ(ConnectionHistoryData::fromJson(parsed(R"({"duration_seconds":null})")).durationSeconds, -1);
    EXPECT_THROW(ConnectionHistoryData::fromJson(parsed(R"({"duration_seconds":"12"})")), TypeError);
}

// ---- Sessions, referrals, support -------------------------------------------------

struct TitleCase {
    // The three parts in the order in which title() joins them, followed by the expected result.
    const char *deviceType, *platform, *browser, *title;
};

class SessionTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(SessionTitleTest, BlankPartsAndExactRepeatsAreLeftOut)
{
    const TitleCase &c = GetParam();
    DeviceSessionModel session;
    session.deviceType = QString::fromUtf8(c.deviceType);
    session.platform = QString::fromUtf8(c.platform);
    session.browser = QString::fromUtf8(c.browser);
    EXPECT_EQ(session.title(), QString::fromUtf8(c.title));
}

// Blank covers spaces and tabs, not just empty text. Repeats are compared exactly and parts are
// not trimmed: "iOS" and "iOS " differ by a space, so both stay and the title ends in that space.
// With nothing left the title is empty.
INSTANTIATE_TEST_SUITE_P(Sessions, SessionTitleTest,
                         ::testing::Values(TitleCase{"Desktop", "macOS", "", "Desktop macOS"},
                                           TitleCase{"macOS", "macOS", "Safari", "macOS Safari"},
                                           TitleCase{"   ", "iOS", "iOS ", "iOS iOS "}, TitleCase{"", "", "", ""},
                                           TitleCase{"\t", " ", "Edge", "Edge"}));

TEST(SameFieldsMapperTest, EntitiesCarryTheirRecordsUnchanged)
{
    // 12.0 is accepted as the whole id 12, while the text "12" further down is rejected.
    const DeviceSessionData session = DeviceSessionData::fromJson(parsed(R"({"_id": 12.0, "browser": "Edge"})"));
    // Compares the complete entity, so the fields missing from the reply are also checked to be
    // empty or false.
    EXPECT_EQ(DeviceSessionDataMapper::toModel(session),
              (DeviceSessionModel{12, QStringLiteral("Edge"), QString(), QString(), false, QString()}));
    EXPECT_THROW(DeviceSessionData::fromJson(parsed(R"({"_id":"12"})")), TypeError);

    const InviteUserModel invitee =
        InviteUserDataMapper::toModel(InviteUserData::fromJson(parsed(R"({"paid_amount":5})")));
    EXPECT_EQ(invitee.paidAmount, 5.0);
    // The flag is not derived from the amount: with 5 paid and no flag in the reply it stays
    // false.
    EXPECT_FALSE(invitee.hasPaidInvoice);

    const CouponModel coupon =
        CouponDataMapper::toModel(CouponData::fromJson(parsed(R"({"code":"AB12CD3","usage_count":2.0})")));
    EXPECT_EQ(coupon.usageCount, 2);
    EXPECT_FALSE(coupon.active);
    EXPECT_EQ(coupon.code, QStringLiteral("AB12CD3"));

    const TicketModel ticket = TicketDataMapper::toModel(TicketData::fromJson(parsed(R"({"_id":31,"priority":2.0})")));
    // 2.0 is read as the whole number 2, and the fields left out of the reply become 0.
    EXPECT_EQ(ticket.priority, 2);
    EXPECT_EQ(ticket.state, 0);
    EXPECT_EQ(ticket.department, 0);

    const MessageModel message = MessageDataMapper::toModel(MessageData::fromJson(parsed(R"({"text":"hi"})")));
    EXPECT_FALSE(message.unread);
    EXPECT_EQ(message.userId, 0);
    // An id sent as text is an error for a message, while the country id below accepts text.
    EXPECT_THROW(MessageData::fromJson(parsed(R"({"user_id":"7"})")), TypeError);

    const PersonalInfoData info = PersonalInfoData::fromJson(parsed(R"({"ip":"203.0.113.7","country_id":"3"})"));
    const PersonalInfoModel model = PersonalInfoDataMapper::toModel(info);
    EXPECT_EQ(model.ip, info.ip);
    // The record already turned the text "3" into a number, so the mapper only has to carry it
    // over.
    EXPECT_EQ(model.countryId, 3);
}

} // namespace
} // namespace orlix
