#include "app/services/referrals/partner_link.h"

#include "app/services/main/outside_links.h"

#include <QUrlQuery>

namespace orlix {

namespace {

const QString kCodeItem = QStringLiteral("refCode");

} // namespace

std::optional<PartnerLink> makePartnerLink(const QString &signUpPage, const QString &referralCode)
{
    std::optional<QUrl> page = acceptableHttpsLink(signUpPage);
    if (!page)
        return std::nullopt;
    QUrlQuery query(*page);
    query.removeAllQueryItems(kCodeItem);
    // Encoded here, so that "+", "&", "=", "#" and "%" stay part of the code;
    // the builder leaves percent escapes as they are.
    query.addQueryItem(kCodeItem, QString::fromLatin1(QUrl::toPercentEncoding(referralCode)));
    page->setQuery(query);
    return PartnerLink{page->toString(QUrl::FullyEncoded),
                       QStringLiteral("?") + kCodeItem + QStringLiteral("=") + referralCode};
}

} // namespace orlix
