// Addresses from outside that name a user or a password before their host are
// never opened: each gate that hands an address to the desktop refuses them.
#include "app/common_ui/endpoint_recovery.h"
#include "app/services/main/outside_links.h"
#include "shared/net/user_info.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

struct Address {
    const char *text;
    bool userInfo;
};

const Address kAddresses[] = {
    {"https://site.invalid/path?q=1#f", false},
    {"https://site.invalid:8443/", false},
    {"https://site.invalid/a@b", false},       // in the path
    {"https://site.invalid/?mail=a@b", false}, // in the query
    {"https://site.invalid/#a@b", false},      // in the fragment
    {"tg://resolve?domain=support", false},
    {"https://user:pw@site.invalid/", true},
    {"https://user@site.invalid/", true},
    {"https://:pw@site.invalid/", true},
    {"https://@site.invalid/", true},
    {"https://:@site.invalid/", true},
    {"https://site.invalid@evil.invalid/", true},
    {"https://us%40er:p%3Aw@site.invalid/", true},
    {"tg://user:pw@resolve?domain=support", true},
};

TEST(OutsideAddressUserInfo, IsFoundWhereverItHides)
{
    for (const Address &a : kAddresses)
        EXPECT_EQ(carriesUserInfo(QUrl(QString::fromUtf8(a.text))), a.userInfo) << a.text;
}

TEST(OutsideAddressUserInfo, EveryGateToTheDesktopRefusesIt)
{
    for (const Address &a : kAddresses) {
        SCOPED_TRACE(a.text);
        const QString text = QString::fromUtf8(a.text);
        const QUrl url(text, QUrl::StrictMode);
        const bool https = url.scheme() == u"https";
        EXPECT_EQ(acceptableHttpsLink(text).has_value(), https && !a.userInfo);
        EXPECT_EQ(isOpenableOutsideLink(url), !a.userInfo);
        EXPECT_EQ(kit::EndpointRecoveryController::isOpenableMessengerLink(url), !a.userInfo);
    }
}

} // namespace
} // namespace orlix
