/*
 * Lists invited users and partner coupons and creates new coupons, all on the account data that
 * the area hands to each handler. A new coupon passes through couponIssues first, and only a body
 * without problems takes an id and is appended. The lists are sent through the shared paging,
 * while problems go back as one reply keyed by field.
 */
#include "account_area.h"
#include "dev_backend_server.h"
#include "reply_shapes.h"

#include <QRegularExpression>

namespace orlix::devbackend {

namespace {

constexpr qsizetype kCouponLimit = 10;

// The problems of a new coupon's body, by field; empty when it can be made.
Json couponIssues(const Json &body, const BackendUser &user, const AccountAreaData &data)
{
    // \A and \z tie the pattern to the whole text; with "$" a code followed by a line break would
    // pass as well.
    static const QRegularExpression codeShape(QStringLiteral(R"(\A[A-Za-z0-9]{7}\z)"));
    Json issues = Json::object();
    const std::optional<QString> code = textMember(body, "code");
    if (!code) {
        issues["code"] = "required field";
    } else if (!codeShape.match(*code).hasMatch()) {
        issues["code"] = "must be 7 letters or digits";
    } else {
        for (const Json &coupon : data.coupons) {
            // Case is ignored, so "abcdef1" is refused when "ABCDEF1" is in the list. The stored
            // code keeps the case it was sent in.
            if (QString::fromStdString(coupon.value("code", std::string())).compare(*code, Qt::CaseInsensitive) == 0)
                issues["code"] = "is not unique";
        }
    }
    const auto userId = body.find("user_id");
    // The order of the tests matters: reading the number from a missing or non-integer member
    // would fail, so both are ruled out first.
    if (userId == body.end() || !userId->is_number_integer() || userId->get<qint64>() != user.id)
        issues["user_id"] = "must be your own account";
    // Optional, but a value of the wrong type must be caught here: the handler later reads the
    // member as a bool, and the JSON library throws on a type that does not fit.
    if (const auto active = body.find("active"); active != body.end() && !active->is_boolean())
        issues["active"] = "must be of boolean type";
    if (const auto usage = body.find("usage_count"); usage != body.end() && !usage->is_number_integer())
        issues["usage_count"] = "must be of integer type";
    // Checked last and only for an otherwise good body, so it does not replace a more exact
    // problem with the code. With ten coupons stored, the eleventh is refused.
    if (issues.empty() && data.coupons.size() >= kCouponLimit)
        issues["code"] = "coupon limit reached";
    return issues;
}

} // namespace

// The invited users and the partner coupons.
void addReferralRoutes(DevBackendServer &server, AccountArea &area)
{
    area.route(server, QStringLiteral("GET"), "/lookup/invite",
               [](const ApiRequest &request, const BackendUser &, AccountAreaData &data) {
                   // Sorting works on a copy, so the stored order of the invitees stays as it is.
                   QList<Json> items = data.invitees;
                   if (const auto sort = queryValue(request.query, QStringLiteral("sort")))
                       sortItems(items, *sort);
                   return pageOf(items, request.query);
               });

    area.route(server, QStringLiteral("GET"), "/promo",
               [](const ApiRequest &request, const BackendUser &, AccountAreaData &data) {
                   return pageOf(data.coupons, request.query);
               });

    area.route(server, QStringLiteral("POST"), "/promo",
               [](const ApiRequest &request, const BackendUser &user, AccountAreaData &data) {
                   const std::optional<Json> body = request.jsonObject();
                   if (!body)
                       return ApiReply::error(400, QStringLiteral("error.bad_body"));
                   // Nothing is changed before this point, so a refused body uses up no id.
                   if (const Json issues = couponIssues(*body, user, data); !issues.empty())
                       return issuesReply(issues);
                   const qint64 id = data.nextId++;
                   const std::string now = nowText();
                   // The code can be read directly because the checks made sure it is there;
                   // "active" and "usage_count" may be missing and then become true and 0.
                   data.coupons.append(Json{{"_id", id},
                                            {"_created", now},
                                            {"_updated", now},
                                            {"code", (*body)["code"]},
                                            {"user_id", user.id},
                                            {"active", body->value("active", true)},
                                            {"usage_count", body->value("usage_count", 0)}});
                   return created(id);
               });
}

} // namespace orlix::devbackend
