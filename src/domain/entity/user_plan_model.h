/*
 * Builds an account's plan from nested values: a plan holds one tariff, a tariff holds its
 * translations, and a translation holds its feature lines. Everything is held by value, so the
 * types are defined from the innermost outwards and a copied plan brings its whole tariff along.
 * Each type lists its own members in fields(). The only decisions made here are the two small
 * tests at the end of the plan, which read nothing but its type and state codes.
 */
#pragma once

#include "shared/record/record.h"

#include <QList>
#include <QString>

namespace orlix {

// One feature line of a tariff; a line without an icon has the empty text.
struct FeatureModel {
    QString text;
    // A missing icon can't be told from an empty one, since the member is a plain text and not an
    // optional.
    QString icon;

    static constexpr auto fields()
    {
        using M = FeatureModel;
        return std::tuple{record::field("text", &M::text), record::field("icon", &M::icon)};
    }
    ORLIX_RECORD(FeatureModel)
};

// A tariff's texts in one language.
struct TranslationModel {
    QString desc;
    QString extraDesc;
    // Kept apart from featuresItems, which holds feature lines with icons. Nothing here makes the
    // two lists agree in length or content.
    QList<QString> features;
    QList<FeatureModel> featuresItems;
    // A number, unlike the "EN" and "RU" text keys used for the FAQ and country translations.
    qint64 languageId = 0;
    QString logo;
    QString priceDesc;

    static constexpr auto fields()
    {
        using M = TranslationModel;
        using record::field;
        return std::tuple{field("desc", &M::desc),
                          field("extraDesc", &M::extraDesc),
                          field("features", &M::features),
                          field("featuresItems", &M::featuresItems),
                          field("languageId", &M::languageId),
                          field("logo", &M::logo),
                          field("priceDesc", &M::priceDesc)};
    }
    ORLIX_RECORD(TranslationModel)
};

// A plan's tariff, carried whole; nothing here interprets it. The value with
// every default is the empty tariff.
struct SubDurationModel {
    QString created;
    QString updated;
    qint64 id = 0;
    bool active = false;
    QString currency;
    QString description;
    qint64 duration = 0;
    // The prices are stored side by side as floating-point values and none is computed from
    // another, so changing one leaves the rest as they were.
    double fakePrice = 0.0;
    QList<QString> features;
    QString logo;
    double price = 0.0;
    QString priceDesc;
    double totalPrice = 0.0;
    // Not the same member as typE further down. Both are qint64 and differ only in the case of the
    // last letter, so mixing them up still compiles.
    qint64 type = 0;
    QString extraDesc;
    qint64 numberOfVpnConnects = 0;
    // The tariff has its own start and expiry texts besides those of the plan that holds it;
    // nothing here keeps them equal.
    QString startDate;
    QString expireDate;
    double priceOfConnect = 0.0;
    QString productId;
    // May be empty. The texts directly in the tariff don't depend on it, and no code here picks a
    // language.
    QList<TranslationModel> translations;
    qint64 typE = 0;
    qint64 newId = 0;

    static constexpr auto fields()
    {
        using M = SubDurationModel;
        using record::field;
        // Each name is tied to its member by hand. Both "type" and "typE" appear, so anything that
        // looks names up without regard to case would confuse the two.
        return std::tuple{field("created", &M::created),
                          field("updated", &M::updated),
                          field("id", &M::id),
                          field("active", &M::active),
                          field("currency", &M::currency),
                          field("description", &M::description),
                          field("duration", &M::duration),
                          field("fakePrice", &M::fakePrice),
                          field("features", &M::features),
                          field("logo", &M::logo),
                          field("price", &M::price),
                          field("priceDesc", &M::priceDesc),
                          field("totalPrice", &M::totalPrice),
                          field("type", &M::type),
                          field("extraDesc", &M::extraDesc),
                          field("numberOfVpnConnects", &M::numberOfVpnConnects),
                          field("startDate", &M::startDate),
                          field("expireDate", &M::expireDate),
                          field("priceOfConnect", &M::priceOfConnect),
                          field("productId", &M::productId),
                          field("translations", &M::translations),
                          field("typE", &M::typE),
                          field("newId", &M::newId)};
    }
    ORLIX_RECORD(SubDurationModel)
};

// A plan of the account. Only `type` and `state` mean anything here: types
// 1, 2 and 3 are main plans, state 1 is a plan in force. The value with
// every default is the empty plan, held before the first selection.
struct UserPlanModel {
    QString created;
    qint64 id = 0;
    QString updated;
    QString expireDate;
    qint64 invoiceId = 0;
    QString startDate;
    // The default 0 isn't the code for a plan in force, so the empty plan fails isInForce().
    qint64 state = 0;
    // The default 0 lies outside the main types 1 to 3, so the empty plan isn't a main plan
    // either.
    qint64 type = 0;
    qint64 userId = 0;
    bool approved = false;
    // Doesn't affect isInForce(): a plan with state 1 and this flag set still counts as in force.
    bool locked = false;
    bool autoRenewal = false;
    qint64 balanceId = 0;
    QString lockDate;
    qint64 lockDuration = 0;
    QString lockEndDate;
    qint64 numberOfVpnConnects = 0;
    qint64 countOfActivePrivateVpn = 0;
    // Held by value and not as an optional, so a plan always has a tariff object; one that was
    // never filled in looks like the empty tariff.
    SubDurationModel activePlanDetails;

    // The tariff appears as a single nested entry under "activePlanDetails"; its own members are
    // listed by its own fields().
    static constexpr auto fields()
    {
        using M = UserPlanModel;
        using record::field;
        return std::tuple{field("created", &M::created),
                          field("id", &M::id),
                          field("updated", &M::updated),
                          field("expireDate", &M::expireDate),
                          field("invoiceId", &M::invoiceId),
                          field("startDate", &M::startDate),
                          field("state", &M::state),
                          field("type", &M::type),
                          field("userId", &M::userId),
                          field("approved", &M::approved),
                          field("locked", &M::locked),
                          field("autoRenewal", &M::autoRenewal),
                          field("balanceId", &M::balanceId),
                          field("lockDate", &M::lockDate),
                          field("lockDuration", &M::lockDuration),
                          field("lockEndDate", &M::lockEndDate),
                          field("numberOfVpnConnects", &M::numberOfVpnConnects),
                          field("countOfActivePrivateVpn", &M::countOfActivePrivateVpn),
                          field("activePlanDetails", &M::activePlanDetails)};
    }
    ORLIX_RECORD(UserPlanModel)

    bool isMainPlan() const { return type == 1 || type == 2 || type == 3; }
    // Reads the state code alone. The expiry date is a text that isn't looked at, so a plan with
    // state 1 and a past date still returns true.
    bool isInForce() const { return state == 1; }
};

} // namespace orlix
