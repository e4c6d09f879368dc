/*
 * Holds the signed-in account together with its plans, which are nested by value as UserPlanData
 * records. Most members fall back to a plain default, but a few need to tell "not sent" from "sent
 * as nothing", and these use an optional or a value outside the normal range. Readers must test
 * for those states before they use the value.
 */
#pragma once

#include "data/model/user_plan_data.h"
#include "shared/record/record_json.h"

#include <QList>
#include <QString>

#include <optional>

namespace orlix {

// The signed-in account as GET "/account/own" returns it, with its embedded
// plans. "_active_plans" missing and "_active_plans": [] are different
// values. The connection count is -1 when the backend leaves it out.
struct UserDetailData {
    QString created;
    qint64 id = 0;
    // Without a value the backend sent no list; with an empty list it said that there are no
    // active plans. Test has_value() before the size, as value_or({}) would merge the two cases.
    std::optional<QList<UserPlanData>> activePlans;
    // Holds no value when the account has no last plan. A default-built UserPlanData can then take
    // its place.
    std::optional<UserPlanData> lastPlan;
    QString updated;
    bool approved = false;
    QString browser;
    qint64 countryId = 0;
    QString ip;
    qint64 languageId = 0;
    QString lastauth;
    bool locked = false;
    bool own = false;
    qint64 planType = 0;
    QString platform;
    // Comes from "user_id" and is separate from id, which comes from "_id". The two must not be
    // swapped.
    qint64 userId = 0;
    QString username;
    // A count of 0 is therefore a real answer, while -1 means unknown. Check for a negative value
    // before comparing it with a limit: -1 < 5 is true but says nothing about free connections.
    // The member of the same name in UserPlanData starts at 0 instead.
    qint64 numberOfVpnConnects = -1;
    bool couponUsed = false;
    QString inviteLink;
    // The only fractional number of this record; the ids and counts around it are whole.
    double invitedAmount = 0.0;
    qint64 invitedCount = 0;
    qint64 inviterId = 0;
    bool usernameChanged = false;
    qint64 countOfActivePrivateVpn = 0;

    static constexpr auto fields()
    {
        using D = UserDetailData;
        using record::field;
        return std::tuple{field("created", "_created", &D::created),
                          field("id", "_id", &D::id),
                          field("activePlans", "_active_plans", &D::activePlans),
                          field("lastPlan", "_last_plan", &D::lastPlan),
                          field("updated", "_updated", &D::updated),
                          field("approved", "approved", &D::approved),
                          field("browser", "browser", &D::browser),
                          field("countryId", "country_id", &D::countryId),
                          field("ip", "ip", &D::ip),
                          field("languageId", "language_id", &D::languageId),
                          field("lastauth", "lastauth", &D::lastauth),
                          field("locked", "locked", &D::locked),
                          field("own", "own", &D::own),
                          field("planType", "plan_type", &D::planType),
                          field("platform", "platform", &D::platform),
                          field("userId", "user_id", &D::userId),
                          field("username", "username", &D::username),
                          field("numberOfVpnConnects", "number_of_vpn_connects", &D::numberOfVpnConnects),
                          field("couponUsed", "coupon_used", &D::couponUsed),
                          field("inviteLink", "invite_link", &D::inviteLink),
                          field("invitedAmount", "invited_amount", &D::invitedAmount),
                          field("invitedCount", "invited_count", &D::invitedCount),
                          field("inviterId", "inviter_id", &D::inviterId),
                          field("usernameChanged", "username_changed", &D::usernameChanged),
                          field("countOfActivePrivateVpn", "count_of_active_private_vpn", &D::countOfActivePrivateVpn)};
    }
    ORLIX_JSON_RECORD(UserDetailData)
};

} // namespace orlix
