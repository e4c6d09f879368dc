#include "data/mapper/user_detail_data_mapper.h"

#include "data/mapper/user_plan_data_mapper.h"

namespace orlix {

UserDetailModel UserDetailDataMapper::toModel(const UserDetailData &data)
{
    UserDetailModel model;
    model.created = data.created;
    model.id = data.id;
    model.lastPlan = UserPlanDataMapper::toModel(data.lastPlan.value_or(UserPlanData{}));
    model.updated = data.updated;
    model.approved = data.approved;
    model.browser = data.browser;
    model.countryId = data.countryId;
    model.ip = data.ip;
    model.languageId = data.languageId;
    model.lastauth = data.lastauth;
    model.locked = data.locked;
    model.own = data.own;
    model.planType = data.planType;
    model.platform = data.platform;
    model.userId = data.userId;
    model.username = data.username;
    model.numberOfVpnConnects = data.numberOfVpnConnects;
    model.couponUsed = data.couponUsed;
    model.inviteLink = data.inviteLink;
    model.invitedAmount = data.invitedAmount;
    model.invitedCount = data.invitedCount;
    model.inviterId = data.inviterId;
    model.usernameChanged = data.usernameChanged;
    model.countOfActivePrivateVpn = data.countOfActivePrivateVpn;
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
