/*
 * Copies the build's address settings into strings and decides which outside addresses may be
 * opened. Both checks refuse user information, and the https rule lives in one function that the
 * other reuses.
 */
#include "app/services/main/outside_links.h"

#include "shared/config/build_config.h"
#include "shared/net/user_info.h"

namespace orlix {

OutsideAddresses OutsideAddresses::fromBuild()
{
    return OutsideAddresses{QString::fromUtf8(build::siteUrl),      QString::fromUtf8(build::plansUrl),
                            QString::fromUtf8(build::signUpUrl),    QString::fromUtf8(build::supportBotUrl),
                            QString::fromUtf8(build::supportEmail), QString::fromUtf8(build::webMailHost)};
}

std::optional<QUrl> acceptableHttpsLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // The scheme comparison is exact, which is enough because QUrl stores schemes in lower case.
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty() || carriesUserInfo(url))
        return std::nullopt;
    return url;
}

bool isOpenableOutsideLink(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == u"tg")
        return !carriesUserInfo(url);
    // Goes back through text so that an already built QUrl meets the same strict parse as a
    // configured link.
    return acceptableHttpsLink(url.toString(QUrl::FullyEncoded)).has_value();
}

} // namespace orlix
