// The record rule over invites, coupons and support tickets.
#include "unit/data/model/record_rules.h"

namespace orlix {
namespace {

using Records = ::testing::Types<InviteUserData, CouponData, TicketData, MessageData, MessageSubmitData>;
INSTANTIATE_TYPED_TEST_SUITE_P(Support, RecordRuleTest, Records);

using JsonRecords = ::testing::Types<InviteUserData, CouponData, TicketData, MessageData, MessageSubmitData>;
INSTANTIATE_TYPED_TEST_SUITE_P(Support, JsonRecordRuleTest, JsonRecords);

} // namespace
} // namespace orlix
