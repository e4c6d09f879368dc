#pragma once

#include "data/model/user_plan_data.h"
#include "domain/entity/user_plan_model.h"

namespace orlix {

struct UserPlanDataMapper {
    static UserPlanModel toModel(const UserPlanData &data);
};

struct SubDurationDataMapper {
    static SubDurationModel toModel(const SubDurationData &data);
};

struct TranslationsDataMapper {
    static TranslationModel toModel(const TranslationData &data);
    // A line without an icon gets the empty text.
    static FeatureModel toFeatureModel(const FeatureItemData &data);
};

} // namespace orlix
