// The outside links: what is opened, what is refused, and the e-mail
// fallback.
#include "support/run_sync.h"
#include "unit/app/account/account_harness.h"

#include <QUrlQuery>

#include <stdexcept>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::runSync;

// Checks which outside links MainService passes to the desktop and how it reacts when opening
// fails. serviceWith builds the service over a recording launcher: each address that gets past the
// service's checks lands in `opened`, and two switches decide whether the launcher then succeeds,
// answers false or throws. The launcher reads them through the fixture at each call, so a test can
// change them after the service is made, but it must clear `opened` itself between rounds.
class MainServiceTest : public test::AccountHarness {
protected:
    std::shared_ptr<MainService> serviceWith(OutsideAddresses addresses)
    {
        MainService::Dependencies dependencies{useCases, nullptr, std::move(addresses), [this](const QUrl &url) {
                                                   // Recorded before the possible throw, so failed
                                                   // attempts are listed too. The fully encoded form
                                                   // gives the tests one exact spelling to compare.
                                                   opened << url.toString(QUrl::FullyEncoded);
                                                   if (launcherThrows)
                                                       throw std::runtime_error("no desktop");
                                                   return launcherAnswers;
                                               }};
        return std::make_shared<MainService>(std::move(dependencies));
    }

    // A set in which every address is accepted, so a test can spoil one field and know that the
    // result comes from it. The last entry is a bare host, from which the service builds the
    // compose page.
    static OutsideAddresses addresses()
    {
        return OutsideAddresses{QStringLiteral("https://site.example/"),   QStringLiteral("https://site.example/plans"),
                                QStringLiteral("https://site.example/up"), QStringLiteral("tg://resolve?domain=bot"),
                                QStringLiteral("help@site.example"),       QStringLiteral("webmail.example")};
    }

    QStringList opened;
    bool launcherAnswers = true;
    bool launcherThrows = false;
};

TEST_F(MainServiceTest, OutsidePagesOpenOnlyAsHttpsWithAHostAndNoUserInformation)
{
    struct LinkCase {
        const char *name;
        QString plans;
        bool opens;
    };
    const QList<LinkCase> cases{
        {"https", QStringLiteral("https://site.example/plans"), true},
        {"http", QStringLiteral("http://site.example/plans"), false},
        {"no host", QStringLiteral("https:///plans"), false},
        {"user information", QStringLiteral("https://me:pw@site.example/plans"), false},
        {"file", QStringLiteral("file:///etc/passwd"), false},
        {"javascript", QStringLiteral("javascript:alert(1)"), false},
        {"not an address", QStringLiteral("::::"), false},
        {"empty", QString(), false},
    };
    for (const LinkCase &c : cases) {
        OutsideAddresses given = addresses();
        // openMoreActions opens the plans page, so this is the field to vary.
        given.plans = c.plans;
        opened.clear();
        EXPECT_EQ(runSync(serviceWith(given)->openMoreActions(), 10s), c.opens) << c.name;
        // A refused link must not reach the launcher at all; a false result alone could also mean
        // that the launcher had failed.
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.name;
    }
}

TEST_F(MainServiceTest, TheBotOpensThroughTheMessengerSchemeAndNothingElseUnchecked)
{
    auto service = serviceWith(addresses());
    EXPECT_TRUE(runSync(service->openTelegramBot(), 10s));
    EXPECT_EQ(opened, QStringList{QStringLiteral("tg://resolve?domain=bot")});
    // The launcher would answer true here, so false can only come from the service's own check.
    // The count of 1 below confirms that neither address was passed on.
    EXPECT_FALSE(runSync(service->openExternalUrl(QUrl(QStringLiteral("mailto:someone@else.example"))), 10s));
    EXPECT_FALSE(runSync(service->openExternalUrl(QUrl(QStringLiteral("smb://host/share"))), 10s));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(MainServiceTest, TheContactEmailFallsBackToTheWebMailPageOnlyWhenTheMailtoFails)
{
    auto service = serviceWith(addresses());
    EXPECT_TRUE(runSync(service->openContactEmail(), 10s));
    EXPECT_EQ(opened, QStringList{QStringLiteral("mailto:help@site.example")});

    const QString compose = QStringLiteral("https://webmail.example/mail/?view=cm&fs=1&to=help@site.example");
    // A launcher can fail by answering false or by throwing, and both must lead to the web page.
    for (const bool throwing : {false, true}) {
        opened.clear();
        launcherAnswers = false;
        launcherThrows = throwing;
        // The launcher fails for the compose page as well, so the result is false. In the throwing
        // round the second exception has to be caught too.
        EXPECT_FALSE(runSync(service->openContactEmail(), 10s));
        EXPECT_EQ(opened, (QStringList{QStringLiteral("mailto:help@site.example"), compose})) << throwing;
    }
}

TEST_F(MainServiceTest, TheMailApplicationFailureReachesTheCaller)
{
    auto service = serviceWith(addresses());
    EXPECT_NO_THROW(runSync(service->openEmailApp(), 10s));
    launcherAnswers = false;
    // Unlike the link methods, which answer false, this one reports a failed launch by throwing.
    EXPECT_THROW(runSync(service->openEmailApp(), 10s), std::runtime_error);
}

TEST_F(MainServiceTest, TheBuildsOwnAddressesAreAcceptable)
{
    const OutsideAddresses built = OutsideAddresses::fromBuild();
    for (const QString &page : {built.site, built.plans, built.signUp})
        EXPECT_TRUE(acceptableHttpsLink(page).has_value()) << page.toStdString();
    // The bot address gets the wider check, which also admits the messenger scheme; the three
    // pages above must be https.
    EXPECT_TRUE(isOpenableOutsideLink(QUrl(built.supportBot)));
}

TEST_F(MainServiceTest, TheSignInFlagAndTheOpenBlock)
{
    auto service = serviceWith(addresses());
    runSync(service->fetchIsAuth(), 10s);
    EXPECT_FALSE(service->isAuth().value());
    signIn();
    // signIn goes through the use case and not through this service, so the flag is fetched again.
    runSync(service->fetchIsAuth(), 10s);
    EXPECT_TRUE(service->isAuth().value());

    service->setNavigationBlock(SidebarItems::Servers, 1);
    EXPECT_EQ(service->navigationOpenBlock().value(), SidebarItems::Servers);
    EXPECT_EQ(service->indexCurrentNavigationBlock().value(), 1);
}

} // namespace
} // namespace orlix
