/*
 * Describes the signed-in account as one value that carries its plans inside it. The two optional
 * members do the subtle work: lastPlan starts absent, while activePlans starts present but empty,
 * so a missing list and a list without plans stay different states. The remaining members are
 * plain values with defaults, and fields() lists all of them by name.
 */
#pragma once

#include "domain/entity/user_plan_model.h"
#include "shared/record/record.h"

#include <QList>
#include <QString>

#include <optional>

namespace orlix {

// The signed-in account. An account read from the backend always has a
// lastPlan; activePlans is absent exactly when the backend sent none. The
// value with every default is the empty account held before the first load:
// no lastPlan, an empty (not absent) list of plans, a connection count of 0.
struct UserDetailModel {
    QString created;
    qint64 id = 0;
    // Absent in the empty account, so test it before dereferencing; reading an absent optional is
    // undefined behaviour.
    std::optional<UserPlanModel> lastPlan;
    QString updated;
    bool approved = false;
    QString browser;
    qint64 countryId = 0;
    QString ip;
    qint64 languageId = 0;
    QString lastauth;
    bool locked = false;
    bool own = false;
    // Stored separately from the type inside lastPlan; nothing here keeps the two in step.
    qint64 planType = 0;
    QString platform;
    qint64 userId = 0;
    QString username;
    // The account's own number. Each plan, and each plan's tariff, has a member of the same name,
    // and nothing here adds them up or compares them.
    qint64 numberOfVpnConnects = 0;
    bool couponUsed = false;
    QString inviteLink;
    double invitedAmount = 0.0;
    qint64 invitedCount = 0;
    qint64 inviterId = 0;
    bool usernameChanged = false;
    qint64 countOfActivePrivateVpn = 0;
    // The initializer makes the optional hold an empty list; without it the default would be
    // absent. The two don't compare equal, so code that reads this has three cases to handle:
    // absent, empty and filled.
    std::optional<QList<UserPlanModel>> activePlans = QList<UserPlanModel>{};

    // Follows the declaration order of the members. The optional members are listed as optionals,
    // so whatever walks the list meets the absent state too.
    static constexpr auto fields()
    {
        using M = UserDetailModel;
        using record::field;
        return std::tuple{field("created", &M::created),
                          field("id", &M::id),
                          field("lastPlan", &M::lastPlan),
                          field("updated", &M::updated),
                          field("approved", &M::approved),
                          field("browser", &M::browser),
                          field("countryId", &M::countryId),
                          field("ip", &M::ip),
                          field("languageId", &M::languageId),
                          field("lastauth", &M::lastauth),
                          field("locked", &M::locked),
                          field("own", &M::own),
                          field("planType", &M::planType),
                          field("platform", &M::platform),
                          field("userId", &M::userId),
                          field("username", &M::username),
                          field("numberOfVpnConnects", &M::numberOfVpnConnects),
                          field("couponUsed", &M::couponUsed),
                          field("inviteLink", &M::inviteLink),
                          field("invitedAmount", &M::invitedAmount),
                          field("invitedCount", &M::invitedCount),
                          field("inviterId", &M::inviterId),
                          field("usernameChanged", &M::usernameChanged),
                          field("countOfActivePrivateVpn", &M::countOfActivePrivateVpn),
                          field("activePlans", &M::activePlans)};
    }
    ORLIX_RECORD(UserDetailModel)

    static UserDetailModel empty() { return UserDetailModel{}; }
};

} // namespace orlix
