/*
 * Builds a subscription from the inside out: feature lines sit in a translation, translations in a
 * tariff, and the tariff in a plan. Each level holds the next by value, so the structs must be
 * declared in this order and copying a plan copies its whole tree. Every level has its own table
 * of names and JSON keys. Defaults matter, because an untouched tariff or plan is itself a
 * meaningful "empty" value.
 */
#pragma once

#include "shared/record/record_json.h"

#include <QList>
#include <QString>

#include <optional>

namespace orlix {

// One feature line of a tariff's texts.
struct FeatureItemData {
    QString text;
    // An icon that was not given stays apart from one given as empty text, so test has_value()
    // before using it.
    std::optional<QString> icon;

    static constexpr auto fields()
    {
        using D = FeatureItemData;
        using record::field;
        return std::tuple{field("text", "text", &D::text), field("icon", "icon", &D::icon)};
    }
    ORLIX_JSON_RECORD(FeatureItemData)
};

// A tariff's texts in one language.
struct TranslationData {
    QString desc;
    QString extraDesc;
    qint64 languageId = 0;
    QString logo;
    // Plain feature texts, held beside featuresItems, whose entries can also have an icon. Neither
    // list is derived from the other, and their lengths may differ.
    QList<QString> features;
    QList<FeatureItemData> featuresItems;
    QString priceDesc;

    static constexpr auto fields()
    {
        using D = TranslationData;
        using record::field;
        return std::tuple{field("desc", "desc", &D::desc),
                          field("extraDesc", "extra_desc", &D::extraDesc),
                          field("languageId", "language_id", &D::languageId),
                          field("logo", "logo", &D::logo),
                          field("features", "features", &D::features),
                          field("featuresItems", "features_items", &D::featuresItems),
                          field("priceDesc", "price_desc", &D::priceDesc)};
    }
    ORLIX_JSON_RECORD(TranslationData)
};

// The tariff of a plan. The backend sends two ids and two types; they are
// kept apart, never merged. The value with every default is the empty tariff.
struct SubDurationData {
    // Changing a default in this struct changes what counts as the empty tariff, and with it the
    // empty plan that contains one.
    QString created;
    QString updated;
    // Filled from "_id", while newId takes "id"; likewise type takes "type_" and typE takes
    // "type". An answer with "_id": 7, "id": 12, "type_": 1 and "type": 3 gives id 7, newId 12,
    // type 1 and typE 3.
    qint64 id = 0;
    bool active = false;
    QString currency;
    QString description;
    qint64 duration = 0;
    // Prices are binary floating point, so sums may be off in the last digits. Round for display
    // and avoid comparing computed amounts with ==.
    double fakePrice = 0.0;
    QList<QString> features;
    QString logo;
    double price = 0.0;
    QString priceDesc;
    double totalPrice = 0.0;
    qint64 type = 0;
    QString extraDesc;
    // Starts at 0, so an unset count and a real zero look alike here. The account record marks
    // that case with -1.
    qint64 numberOfVpnConnects = 0;
    QString startDate;
    QString expireDate;
    double priceOfConnect = 0.0;
    QString productId;
    QList<TranslationData> translations;
    // The name differs from the JSON key on purpose of the mapping: "id" lands here because the
    // member id is already taken by "_id".
    qint64 newId = 0;
    qint64 typE = 0;

    // The last two entries are easy to mix up with "id" and "type" further up. In each of them the
    // member name and the JSON key differ, so check both strings when touching either pair.
    static constexpr auto fields()
    {
        using D = SubDurationData;
        using record::field;
        return std::tuple{field("created", "_created", &D::created),
                          field("updated", "_updated", &D::updated),
                          field("id", "_id", &D::id),
                          field("active", "active", &D::active),
                          field("currency", "currency", &D::currency),
                          field("description", "desc", &D::description),
                          field("duration", "duration", &D::duration),
                          field("fakePrice", "fake_price", &D::fakePrice),
                          field("features", "features", &D::features),
                          field("logo", "logo", &D::logo),
                          field("price", "price", &D::price),
                          field("priceDesc", "price_desc", &D::priceDesc),
                          field("totalPrice", "total_price", &D::totalPrice),
                          field("type", "type_", &D::type),
                          field("extraDesc", "extra_desc", &D::extraDesc),
                          field("numberOfVpnConnects", "number_of_vpn_connects", &D::numberOfVpnConnects),
                          field("startDate", "start_date", &D::startDate),
                          field("expireDate", "expire_date", &D::expireDate),
                          field("priceOfConnect", "price_of_connect", &D::priceOfConnect),
                          field("productId", "product_id", &D::productId),
                          field("translations", "translations", &D::translations),
                          field("newId", "id", &D::newId),
                          field("typE", "type", &D::typE)};
    }
    ORLIX_JSON_RECORD(SubDurationData)
};

// A plan as the backend sends it. Its type comes from "type_" only; a missing
// "plan" gives the empty tariff. The value with every default is the empty
// plan, which stands in for an account's missing "_last_plan".
struct UserPlanData {
    QString created;
    qint64 id = 0;
    QString updated;
    // The plan has its own start and expiry dates, and the tariff inside it has members of the
    // same names. They are filled separately and need not agree.
    QString expireDate;
    qint64 invoiceId = 0;
    QString startDate;
    qint64 state = 0;
    // The tariff's two types are not consulted for this value; they stay in activePlanDetails.
    qint64 type = 0;
    qint64 userId = 0;
    bool approved = false;
    bool locked = false;
    bool autoRenewal = false;
    qint64 balanceId = 0;
    QString lockDate;
    qint64 lockDuration = 0;
    QString lockEndDate;
    // Held by value, so it can be read without a null check. The price is that a missing tariff
    // and one sent with only default values cannot be told apart.
    SubDurationData activePlanDetails;
    qint64 numberOfVpnConnects = 0;
    qint64 countOfActivePrivateVpn = 0;

    // The text form calls the tariff "activePlanDetails" while JSON calls it "plan". The plan's
    // and the tariff's connection counts share the key "number_of_vpn_connects" but sit at
    // different levels of the JSON.
    static constexpr auto fields()
    {
        using D = UserPlanData;
        using record::field;
        return std::tuple{field("created", "_created", &D::created),
                          field("id", "_id", &D::id),
                          field("updated", "_updated", &D::updated),
                          field("expireDate", "expire_date", &D::expireDate),
                          field("invoiceId", "invoice_id", &D::invoiceId),
                          field("startDate", "start_date", &D::startDate),
                          field("state", "state", &D::state),
                          field("type", "type_", &D::type),
                          field("userId", "user_id", &D::userId),
                          field("approved", "approved", &D::approved),
                          field("locked", "locked", &D::locked),
                          field("autoRenewal", "auto_renewal", &D::autoRenewal),
                          field("balanceId", "balance_id", &D::balanceId),
                          field("lockDate", "lock_date", &D::lockDate),
                          field("lockDuration", "lock_duration", &D::lockDuration),
                          field("lockEndDate", "lock_end_date", &D::lockEndDate),
                          field("activePlanDetails", "plan", &D::activePlanDetails),
                          field("numberOfVpnConnects", "number_of_vpn_connects", &D::numberOfVpnConnects),
                          field("countOfActivePrivateVpn", "count_of_active_private_vpn", &D::countOfActivePrivateVpn)};
    }
    ORLIX_JSON_RECORD(UserPlanData)
};

} // namespace orlix
