// The record rule over the account area's domain models.
#include "unit/data/model/record_rules.h"

namespace orlix {
namespace {

using Records =
    ::testing::Types<FeatureModel, TranslationModel, SubDurationModel, UserPlanModel, UserDetailModel,
                     PersonalInfoModel, TrafficQuotaModel, ConnectionHistoryModel, ConnectionHistoryQueryModel,
                     DeviceSessionModel, InviteUserModel, CouponModel, TicketModel, MessageModel,
                     PaginationModel<ConnectionHistoryModel>, PaginationModel<TicketModel>>;
INSTANTIATE_TYPED_TEST_SUITE_P(AccountModels, RecordRuleTest, Records);
// These models have no JSON form.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JsonRecordRuleTest);

} // namespace
} // namespace orlix
