// The greeting and the notification request in the application's root view:
// both in the six languages, the consent links opening the documents over the
// greeting (and back), the acceptance leading to the notification request,
// "Continue" asking for the permission, and both saying so when the settings
// cannot be saved. The start-up flow behind them is
// a stand-in that moves through the real navigation as the splash store does.

#include "support/shell_stores_making_nothing.h"
#include "ui/layout_check.h"
#include "ui/screens/app_screen_view.h"

#include "app/di/preference_settings_storage.h"
#include "app/l10n/app_localizations.h"
#include "app/onboarding/document_content.h"
#include "app/onboarding/onboarding_flow.h"
#include "app/onboarding/onboarding_rules.h"
#include "shared/di/service_locator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QQuickItem>
#include <QTemporaryDir>

namespace orlix::test {
namespace {

using namespace Qt::StringLiterals;

class RecordingFlow final : public OnboardingFlow {
public:
    explicit RecordingFlow(std::shared_ptr<AppNavigationService> navigation) : navigation_(std::move(navigation)) {}

    void acceptTerms() override
    {
        calls << u"accept"_s;
        navigation_->go(u"/notif_permit"_s);
    }
    void openDocument(const QString &contentKey, const QString &title) override
    {
        calls << u"document %1 %2"_s.arg(contentKey, title);
        navigation_->push(u"/agreement"_s, QVariantMap{{u"title"_s, title}, {u"contentKey"_s, contentKey}});
    }
    void allowNotifications() override
    {
        calls << u"permission"_s;
        navigation_->go(u"/splash"_s);
    }

    QStringList calls;

private:
    std::shared_ptr<AppNavigationService> navigation_;
};

class OnboardingScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        router = std::make_shared<app::Router>(test::shellStoresMakingNothing());
        navigation = std::make_shared<AppNavigationService>();
        navigation->setRouter(router.get());
        flow = std::make_shared<RecordingFlow>(navigation);
        ServiceLocator::instance().registerSingleton<OnboardingFlow>(flow);
        ServiceLocator::instance().registerSingleton<DocumentSource>(std::make_shared<DocumentSource>());
        app = std::make_unique<AppScreenView>(router, navigation);
        navigation->go(u"/greeting"_s);
        // The greeting slides in; the page takes taps once it stands.
        waitUntilStill();
    }
    // Until the page stack's transition is over (it drops taps meanwhile);
    // on a loaded machine that can take longer than the transition's length.
    void waitUntilStill()
    {
        QElapsedTimer waited;
        waited.start();
        do
            app->kit().settle(50);
        while (stackIsBusy() && waited.elapsed() < 10000);
    }
    bool stackIsBusy() const
    {
        const QQuickItem *stack = app->kit().find(u"pageStack"_s);
        return stack && stack->property("busy").toBool();
    }
    void TearDown() override
    {
        app.reset();
        ServiceLocator::instance().reset();
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }
    void activateLink(const QString &link)
    {
        QQuickItem *consent = app->onPage(u"greetingConsent"_s);
        ASSERT_NE(consent, nullptr);
        QMetaObject::invokeMethod(consent, "linkActivated", Q_ARG(QString, link));
        app->kit().settle();
    }

    WarningRecorder warnings;
    std::shared_ptr<app::Router> router;
    std::shared_ptr<AppNavigationService> navigation;
    std::shared_ptr<RecordingFlow> flow;
    std::unique_ptr<AppScreenView> app;
};

TEST_F(OnboardingScreens, TheGreetingIsCleanInAllLanguages)
{
    ASSERT_NE(app->onPage(u"greetingScreen"_s), nullptr);
    // A quarter of the height left for the column above the button.
    const double available = app->onPage(u"greetingScroller"_s)->height();
    EXPECT_EQ(app->onPage(u"greetingSlot"_s)->height(), OnboardingRules().greetingSlotHeight(available));
    EXPECT_LT(available / 4, 150);
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"greeting"_s);
}

TEST_F(OnboardingScreens, TheConsentLinksOpenTheDocumentsOverTheGreeting)
{
    activateLink(u"private-policy"_s);
    EXPECT_EQ(router->matchedLocations(), (QStringList{u"/greeting"_s, u"/agreement"_s}));
    EXPECT_EQ(app->textOf(u"documentTitle"_s), u"Privacy Policy"_s);
    app->click(u"documentBack"_s);
    EXPECT_EQ(router->location(), u"/greeting"_s);

    activateLink(u"terms"_s);
    EXPECT_EQ(app->textOf(u"documentTitle"_s), u"Terms of Use"_s);
    app->click(u"documentBack"_s);

    // Only the two documents open; the title is in the page's language.
    activateLink(u"https://elsewhere.example/"_s);
    EXPECT_EQ(router->location(), u"/greeting"_s);
    app->kit().texts().setLanguage(u"de");
    activateLink(u"terms"_s);
    EXPECT_EQ(flow->calls, (QStringList{u"document private-policy Privacy Policy"_s, u"document terms Terms of Use"_s,
                                        u"document terms Nutzungsbedingungen"_s}));
}

// Each consent link has a ring of its own, drawn round its own words (what
// the text itself finds under the ring's middle is that link), in every
// language; the two rings never meet. The documents page, left, gives the
// focus back to the link that opened it, ring and all.
TEST_F(OnboardingScreens, EachConsentLinkHasItsOwnRingAndTheDocumentGivesTheFocusBack)
{
    QQuickItem *consent = app->onPage(u"greetingConsent"_s);
    ASSERT_NE(consent, nullptr);
    const auto ringsOf = [&](QQuickItem *link) {
        QList<QRectF> rings;
        for (QQuickItem *child : link->childItems()) {
            if (child->objectName() == u"linkRing" && child->isVisible())
                rings << child->mapRectToItem(consent, child->boundingRect());
        }
        return rings;
    };
    const auto linkAt = [&](QPointF at) {
        QString href;
        QMetaObject::invokeMethod(consent, "linkAt", Q_RETURN_ARG(QString, href), Q_ARG(qreal, at.x()),
                                  Q_ARG(qreal, at.y()));
        return href;
    };
    const auto tabTo = [&](const QString &name) {
        for (int presses = 0; presses < 40 && app->focusedControl() != name; ++presses)
            app->pressKeys({u"Tab"_s});
        return app->focusedControl() == name;
    };
    for (const QString &language : interfaceLanguages()) {
        SCOPED_TRACE(language.toStdString());
        app->kit().texts().setLanguage(language);
        app->kit().settle();
        QMap<QString, QList<QRectF>> ringsByLink;
        for (const QString &href : {u"terms"_s, u"private-policy"_s}) {
            ASSERT_TRUE(tabTo(u"textLink:"_s + href)) << app->focusedControl().toStdString();
            QQuickItem *link = app->kit().window().activeFocusItem();
            EXPECT_TRUE(app->ringShown());
            const QList<QRectF> rings = ringsOf(link);
            ASSERT_FALSE(rings.isEmpty()) << "the link's own ring";
            for (const QRectF &ring : rings) {
                EXPECT_LT(ring.width(), consent->width()) << "not round the whole text";
                EXPECT_EQ(linkAt(ring.center()), href) << "the ring is round the link's words";
            }
            ringsByLink[href] = rings;
        }
        for (const QRectF &terms : ringsByLink[u"terms"_s])
            for (const QRectF &policy : ringsByLink[u"private-policy"_s])
                EXPECT_FALSE(terms.intersects(policy)) << "each link's ring stands apart";
        app->pressKeys({u"Shift+Tab"_s});
        EXPECT_TRUE(ringsOf(app->kit().window().activeFocusItem()).size() > 0);
        EXPECT_TRUE(ringsOf(app->onPage(u"textLink:private-policy"_s)).isEmpty()) << "one ring at a time";
    }
    app->kit().texts().setLanguage(u"en");
    app->kit().settle();

    ASSERT_TRUE(tabTo(u"textLink:private-policy"_s));
    app->pressKeys({u"Return"_s});
    waitUntilStill();
    ASSERT_EQ(router->location(), u"/agreement"_s);
    ASSERT_TRUE(tabTo(u"documentBack"_s));
    app->pressKeys({u"Return"_s});
    waitUntilStill();
    ASSERT_EQ(router->location(), u"/greeting"_s);
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return app->focusedControl() == u"textLink:private-policy"; }))
        << app->focusedControl().toStdString();
    EXPECT_TRUE(app->ringShown());
    app->pressKeys({u"Tab"_s});
    EXPECT_EQ(app->focusedControl(), u"greetingAccept"_s) << "Tab goes on from the link";
}

TEST_F(OnboardingScreens, AcceptingLeadsToTheNotificationRequestAndContinueAsks)
{
    app->click(u"greetingAccept"_s);
    EXPECT_EQ(router->location(), u"/notif_permit"_s);
    waitUntilStill();
    ASSERT_NE(app->onPage(u"notificationsRequestScreen"_s), nullptr);
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"notifications_request"_s);
    app->click(u"permissionContinue"_s);
    EXPECT_EQ(flow->calls, (QStringList{u"accept"_s, u"permission"_s}));
    EXPECT_EQ(router->location(), u"/splash"_s);
}

// On a disk that keeps nothing (here a file where the settings folder
// belongs) both pages say that the settings cannot be saved, and where, in
// every language, and still lead on.
TEST_F(OnboardingScreens, BothPagesSayWhenTheSettingsCannotBeSaved)
{
    const QQuickItem *hidden = app->onPage(u"settingsNotSavedNotice"_s);
    EXPECT_TRUE(!hidden || !hidden->isVisible()) << "nothing while no store says so";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(u"OrlixVPN"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto preferences = KeyValueStore::load(dir.filePath(u"OrlixVPN/preferences.json"_s));
    ASSERT_TRUE(preferences->isMemoryOnly());
    ServiceLocator::instance().registerSingleton<SettingsStorage>(
        std::make_shared<PreferenceSettingsStorage>(preferences));
    const QString folder = QDir::toNativeSeparators(dir.filePath(u"OrlixVPN"_s));

    struct PageCase {
        QString location;
        QString gallery;
        QString next;
    };
    for (const PageCase &page :
         {PageCase{u"/greeting"_s, u"greeting_not_saved"_s, u"greetingAccept"_s},
          PageCase{u"/notif_permit"_s, u"notifications_request_not_saved"_s, u"permissionContinue"_s}}) {
        SCOPED_TRACE(page.location.toStdString());
        app->kit().texts().setLanguage(u"en");
        navigation->go(page.location);
        waitUntilStill();
        QQuickItem *notice = app->onPage(u"settingsNotSavedNotice"_s);
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(app->textOf(u"settingsNotSavedNotice"_s),
                  AppLocalizations::forLanguage(u"en")->settingsKeptForThisRunOnly(folder));
        expectCleanInAllLanguages(app->kit(), u"screens"_s, page.gallery,
                                  [&] { EXPECT_TRUE(app->textOf(u"settingsNotSavedNotice"_s).contains(folder)); });
        app->click(page.next);
    }
    EXPECT_EQ(flow->calls, (QStringList{u"accept"_s, u"permission"_s}));
}

} // namespace
} // namespace orlix::test
