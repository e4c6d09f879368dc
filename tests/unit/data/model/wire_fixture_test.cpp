// Golden wire fixtures: one JSON file per record family under
// tests/fixtures/wire, whose keys were written out from the backend's
// documented forms, never from our field tables. Each record is read and
// written back, and must come out byte for byte as it went in: a misspelt key
// in a field table reads as the default and writes under the wrong name, which
// the generic record tests (they take their keys from those same tables)
// cannot see.
#include "data/model/agreement_data.h"
#include "data/model/auth_response_data.h"
#include "data/model/connection_history_data.h"
#include "data/model/country_data.h"
#include "data/model/device_session_data.h"
#include "data/model/faq_data.h"
#include "data/model/invite_data.h"
#include "data/model/personal_info_data.h"
#include "data/model/server_data.h"
#include "data/model/speedtest_data.h"
#include "data/model/support_data.h"
#include "data/model/user_detail_data.h"
#include "data/model/user_plan_data.h"
#include "domain/entity/server_country_model.h"
#include "domain/entity/server_model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace orlix {
namespace {

using RoundTrip = std::function<Json(const Json &)>;

template <typename R>
std::pair<const std::string, RoundTrip> entry(const char *name)
{
    return {name, [](const Json &json) { return R::fromJson(json).toJson(); }};
}

const std::map<std::string, RoundTrip> &records()
{
    static const std::map<std::string, RoundTrip> all = {
        entry<AuthResponseData>("AuthResponseData"),
        entry<CountryData>("CountryData"),
        entry<ServerCountryModel>("ServerCountryModel"),
        entry<ServerModel>("ServerModel"),
        entry<FaqData>("FaqData"),
        entry<AgreementData>("AgreementData"),
        entry<UserDetailData>("UserDetailData"),
        entry<UserPlanData>("UserPlanData"),
        entry<PersonalInfoData>("PersonalInfoData"),
        entry<TrafficQuotaData>("TrafficQuotaData"),
        entry<ConnectionHistoryData>("ConnectionHistoryData"),
        entry<DeviceSessionData>("DeviceSessionData"),
        entry<InviteUserData>("InviteUserData"),
        entry<CouponData>("CouponData"),
        entry<TicketData>("TicketData"),
        entry<MessageData>("MessageData"),
        entry<MessageSubmitData>("MessageSubmitData"),
        entry<ServerData>("ServerData"),
        entry<SpeedtestData>("SpeedtestData"),
    };
    return all;
}

TEST(WireFixtures, EveryRecordReadsAndWritesItsDocumentedKeys)
{
    const QDir folder(QStringLiteral(ORLIX_SOURCE_DIR "/tests/fixtures/wire"));
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 10) << folder.path().toStdString();
    std::set<std::string> covered;
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const auto family = parseJson(file.readAll());
        ASSERT_TRUE(family && family->is_object()) << name.toStdString();
        for (const auto &[record, golden] : family->items()) {
            SCOPED_TRACE(name.toStdString() + ": " + record);
            const auto found = records().find(record);
            ASSERT_NE(found, records().end()) << "no reader registered for " << record;
            covered.insert(record);
            Json written;
            ASSERT_NO_THROW(written = found->second(golden));
            EXPECT_EQ(written, golden) << "read and written back:\n"
                                       << written.dump(2) << "\nexpected:\n"
                                       << golden.dump(2);
        }
    }
    EXPECT_EQ(covered.size(), records().size()) << "a registered record has no fixture";
}

} // namespace
} // namespace orlix
