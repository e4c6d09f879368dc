#pragma once

#include "data/mapper/same_fields.h"
#include "data/model/device_session_data.h"
#include "data/model/invite_data.h"
#include "data/model/personal_info_data.h"
#include "data/model/support_data.h"
#include "domain/entity/device_session_model.h"
#include "domain/entity/invite_model.h"
#include "domain/entity/personal_info_model.h"
#include "domain/entity/support_model.h"

namespace orlix {

// The account area's entities that carry their transfer record's fields
// unchanged.

struct PersonalInfoDataMapper {
    static PersonalInfoModel toModel(const PersonalInfoData &data) { return copyOfSameFields<PersonalInfoModel>(data); }
};

struct TrafficQuotaDataMapper {
    static TrafficQuotaModel toModel(const TrafficQuotaData &data) { return copyOfSameFields<TrafficQuotaModel>(data); }
};

struct DeviceSessionDataMapper {
    static DeviceSessionModel toModel(const DeviceSessionData &data)
    {
        return copyOfSameFields<DeviceSessionModel>(data);
    }
};

struct InviteUserDataMapper {
    static InviteUserModel toModel(const InviteUserData &data) { return copyOfSameFields<InviteUserModel>(data); }
};

struct CouponDataMapper {
    static CouponModel toModel(const CouponData &data) { return copyOfSameFields<CouponModel>(data); }
};

struct TicketDataMapper {
    static TicketModel toModel(const TicketData &data) { return copyOfSameFields<TicketModel>(data); }
};

struct MessageDataMapper {
    static MessageModel toModel(const MessageData &data) { return copyOfSameFields<MessageModel>(data); }
};

} // namespace orlix
