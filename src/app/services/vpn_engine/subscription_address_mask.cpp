#include "app/services/vpn_engine/subscription_address_mask.h"

#include <QRegularExpression>
#include <QUrl>

namespace orlix {

QString maskSubscriptionAddress(const QString &address)
{
    static const QString hidden = QStringLiteral("***");
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()) {
        const QString shown = url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                           QUrl::RemoveFragment | QUrl::FullyEncoded);
        const bool moreToHide = !url.userInfo().isEmpty() ||
                                (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() ||
                                url.hasFragment();
        return moreToHide ? shown + QLatin1Char('/') + hidden : shown;
    }
    static const QRegularExpression scheme(QStringLiteral("\\A([A-Za-z][A-Za-z0-9+.-]{0,15})://"));
    const QRegularExpressionMatch match = scheme.match(address);
    return match.hasMatch() ? match.captured(1) + QStringLiteral("://") + hidden : hidden;
}

} // namespace orlix
