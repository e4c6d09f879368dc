/*
 * Describes two backend objects, an invited user and a partner coupon, each through a fields()
 * list that ties members to JSON keys. The two structs do not refer to each other, though both
 * carry a "user_id".
 */
#pragma once

#include "shared/record/record_json.h"

#include <QString>

namespace orlix {

// A user the account has invited, and whether (and how much) they paid.
struct InviteUserData {
    qint64 id = 0;
    QString created;
    QString updated;
    qint64 userId = 0;
    // It has the same type as userId, so mixing up the two ids compiles without a warning; check
    // the key as well as the member when editing the list.
    qint64 invitedUserId = 0;
    QString invitedUsername;
    QString invitedUserCreated;
    bool hasPaidInvoice = false;
    // Nothing here ties the amount to hasPaidInvoice: the two are separate keys, so neither should
    // be derived from the other.
    double paidAmount = 0.0;

    static constexpr auto fields()
    {
        using D = InviteUserData;
        using record::field;
        return std::tuple{field("id", "_id", &D::id),
                          field("created", "_created", &D::created),
                          field("updated", "_updated", &D::updated),
                          field("userId", "user_id", &D::userId),
                          field("invitedUserId", "invited_user_id", &D::invitedUserId),
                          field("invitedUsername", "invited_username", &D::invitedUsername),
                          field("invitedUserCreated", "invited_user_created", &D::invitedUserCreated),
                          field("hasPaidInvoice", "has_paid_invoice", &D::hasPaidInvoice),
                          field("paidAmount", "paid_amount", &D::paidAmount)};
    }
    ORLIX_JSON_RECORD(InviteUserData)
};

// One of the account's partner coupons.
struct CouponData {
    qint64 id = 0;
    QString created;
    QString updated;
    QString code;
    qint64 userId = 0;
    bool active = false;
    qint64 usageCount = 0;

    // A member missing from this list would have no JSON key, so extend both together when the
    // coupon gains a value.
    static constexpr auto fields()
    {
        using D = CouponData;
        using record::field;
        return std::tuple{field("id", "_id", &D::id),
                          field("created", "_created", &D::created),
                          field("updated", "_updated", &D::updated),
                          field("code", "code", &D::code),
                          field("userId", "user_id", &D::userId),
                          field("active", "active", &D::active),
                          field("usageCount", "usage_count", &D::usageCount)};
    }
    ORLIX_JSON_RECORD(CouponData)
};

} // namespace orlix
