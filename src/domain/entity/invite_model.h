/*
 * Holds two value types for the account's referrals: an invited user and a partner coupon. Both
 * keep their data as plain members with defaults and list them in a static fields() function as
 * pairs of name and pointer to member, next to the ORLIX_RECORD line. Neither type checks or
 * derives anything.
 */
#pragma once

#include "shared/record/record.h"

#include <QString>

namespace orlix {

// A user the account has invited; paidAmount is shown as the reward.
struct InviteUserModel {
    qint64 id = 0;
    QString created;
    QString updated;
    qint64 userId = 0;
    qint64 invitedUserId = 0;
    QString invitedUsername;
    QString invitedUserCreated;
    // Nothing here ties this flag to paidAmount, so true together with an amount of 0.0 is a
    // possible value.
    bool hasPaidInvoice = false;
    // The record has no currency member, so the amount comes without one.
    double paidAmount = 0.0;

    // The list is written by hand and needs no object: a new member joins it only when a line is
    // added here.
    static constexpr auto fields()
    {
        using M = InviteUserModel;
        using record::field;
        return std::tuple{field("id", &M::id),
                          field("created", &M::created),
                          field("updated", &M::updated),
                          field("userId", &M::userId),
                          field("invitedUserId", &M::invitedUserId),
                          field("invitedUsername", &M::invitedUsername),
                          field("invitedUserCreated", &M::invitedUserCreated),
                          field("hasPaidInvoice", &M::hasPaidInvoice),
                          field("paidAmount", &M::paidAmount)};
    }
    ORLIX_RECORD(InviteUserModel)
};

// One of the account's partner coupons.
struct CouponModel {
    qint64 id = 0;
    QString created;
    QString updated;
    QString code;
    qint64 userId = 0;
    bool active = false;
    qint64 usageCount = 0;

    static constexpr auto fields()
    {
        using M = CouponModel;
        using record::field;
        return std::tuple{field("id", &M::id),
                          field("created", &M::created),
                          field("updated", &M::updated),
                          field("code", &M::code),
                          field("userId", &M::userId),
                          field("active", &M::active),
                          field("usageCount", &M::usageCount)};
    }
    ORLIX_RECORD(CouponModel)
};

} // namespace orlix
