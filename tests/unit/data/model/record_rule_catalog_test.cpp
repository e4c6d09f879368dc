// The record rule over the catalogue, sign-in and content records.
#include "unit/data/model/record_rules.h"

namespace orlix {
namespace {

using Records =
    ::testing::Types<CountryData, AuthResponseData, FaqData, AgreementTranslationData, AgreementData,
                     ServerCountryModel, ServerModel, AuthResponseModel, FaqModel, AgreementTranslationModel,
                     AgreementModel, PaginationModel<ServerCountryModel>, PaginationModel<FaqModel>>;
// The two PaginationModel entries are separate types, so the rule runs for each kind of item.
INSTANTIATE_TYPED_TEST_SUITE_P(Catalog, RecordRuleTest, Records);

using JsonRecords = ::testing::Types<CountryData, AuthResponseData, FaqData, AgreementTranslationData, AgreementData,
                                     ServerCountryModel, ServerModel>;
// Shorter than the list above, since the other models have no JSON form. ServerCountryModel and
// ServerModel do have one and so appear here among the transfer records.
INSTANTIATE_TYPED_TEST_SUITE_P(Catalog, JsonRecordRuleTest, JsonRecords);

} // namespace
} // namespace orlix
