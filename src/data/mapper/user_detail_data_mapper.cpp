/*
 * Copies user details by field name and sends the last plan and each active plan through
 * UserPlanDataMapper, keeping the active plans in order.
 */
#include "data/mapper/user_detail_data_mapper.h"

#include "data/mapper/same_fields.h"
#include "data/mapper/user_plan_data_mapper.h"

namespace orlix {

UserDetailModel UserDetailDataMapper::toModel(const UserDetailData &data)
{
    UserDetailModel model =
        copyOfSameFields<UserDetailModel, &UserDetailModel::lastPlan, &UserDetailModel::activePlans>(data);
    model.lastPlan = UserPlanDataMapper::toModel(data.lastPlan.value_or(UserPlanData{}));
    // A present but empty list stays an empty list, which keeps it distinct from an absent one.
    if (data.activePlans) {
        QList<UserPlanModel> plans;
        plans.reserve(data.activePlans->size());
        for (const UserPlanData &plan : *data.activePlans)
            plans.append(UserPlanDataMapper::toModel(plan));
        model.activePlans = std::move(plans);
    } else {
        model.activePlans = std::nullopt;
    }
    return model;
}

} // namespace orlix
