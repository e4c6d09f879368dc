// The record rule over the account area's records: plans, the account, quota,
// history and device sessions.
#include "unit/data/model/record_rules.h"

namespace orlix {
namespace {

using Records =
    ::testing::Types<FeatureItemData, TranslationData, SubDurationData, UserPlanData, UserDetailData, PersonalInfoData,
                     TrafficQuotaData, ConnectionHistoryData, ConnectionHistoryQueryData, DeviceSessionData>;
INSTANTIATE_TYPED_TEST_SUITE_P(Account, RecordRuleTest, Records);

using JsonRecords = ::testing::Types<FeatureItemData, TranslationData, SubDurationData, UserPlanData, UserDetailData,
                                     PersonalInfoData, TrafficQuotaData, ConnectionHistoryData, DeviceSessionData>;
INSTANTIATE_TYPED_TEST_SUITE_P(Account, JsonRecordRuleTest, JsonRecords);

} // namespace
} // namespace orlix
