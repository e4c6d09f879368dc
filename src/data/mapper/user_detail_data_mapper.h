#pragma once

#include "data/model/user_detail_data.h"
#include "domain/entity/user_detail_model.h"

namespace orlix {

// Always gives a lastPlan: a missing one becomes the empty plan. An absent
// list of active plans stays absent.
struct UserDetailDataMapper {
    static UserDetailModel toModel(const UserDetailData &data);
};

} // namespace orlix
