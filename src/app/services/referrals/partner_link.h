#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace orlix {

// The account's partner link: the sign-up page with the referral code as its
// "refCode" query item, and the short form the referral screen shows.
struct PartnerLink {
    QString address;
    QString shownText;

    bool operator==(const PartnerLink &) const = default;
};

// None without an acceptable sign-up page (https, a host, no user
// information). The code goes in percent-encoded through the query builder,
// replacing every "refCode" the page already has; its other items stay.
std::optional<PartnerLink> makePartnerLink(const QString &signUpPage, const QString &referralCode);

} // namespace orlix
