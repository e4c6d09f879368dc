/*
 * Turns account records into domain entities in one or two steps: copyOfSameFields moves the
 * fields of equal name and type, then mappers with texts to show overwrite those in the copy with
 * displayText. The mappers hold no state and leave the record unchanged.
 */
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
#include "shared/utils/display_text.h"

namespace orlix {

// The account area's entities that carry their transfer record's fields,
// the shown texts made fit to show (displayText).

struct PersonalInfoDataMapper {
    // With no exceptions named, a field added to the entity alone stops the build.
    static PersonalInfoModel toModel(const PersonalInfoData &data) { return copyOfSameFields<PersonalInfoModel>(data); }
};

struct TrafficQuotaDataMapper {
    static TrafficQuotaModel toModel(const TrafficQuotaData &data) { return copyOfSameFields<TrafficQuotaModel>(data); }
};

struct DeviceSessionDataMapper {
    static DeviceSessionModel toModel(const DeviceSessionData &data)
    {
        DeviceSessionModel model = copyOfSameFields<DeviceSessionModel>(data);
        // The list holds pointers into the local model, so writing through them changes the result
        // itself. A text added to the entity is copied as received unless it is listed here too.
        for (QString *shown : {&model.browser, &model.platform, &model.deviceType})
            *shown = displayText(*shown, kMaxShownName);
        return model;
    }
};

struct InviteUserDataMapper {
    static InviteUserModel toModel(const InviteUserData &data)
    {
        InviteUserModel model = copyOfSameFields<InviteUserModel>(data);
        model.invitedUsername = displayText(model.invitedUsername, kMaxShownName);
        return model;
    }
};

struct CouponDataMapper {
    static CouponModel toModel(const CouponData &data) { return copyOfSameFields<CouponModel>(data); }
};

struct TicketDataMapper {
    static TicketModel toModel(const TicketData &data)
    {
        TicketModel model = copyOfSameFields<TicketModel>(data);
        model.name = displayText(model.name, kMaxShownName);
        return model;
    }
};

struct MessageDataMapper {
    static MessageModel toModel(const MessageData &data)
    {
        MessageModel model = copyOfSameFields<MessageModel>(data);
        // Line mode and the paragraph limit are passed here, while the names above use
        // kMaxShownName and displayText's default mode.
        model.text = displayText(model.text, kMaxShownParagraph, TextLines::multi);
        return model;
    }
};

} // namespace orlix
