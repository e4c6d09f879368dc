// The account, password, about, contacts and FAQ pages drawn over the real
// stores and the devbackend: clean in the six languages, and what a person
// does on each reaches the backend and comes back on the page.
#include "account_screens_backend.h"
#include "ui/layout_check.h"

#include "app/main/app_root.h"
#include "app/main/root_view_state.h"
#include "app/router/shell_scope.h"
#include "app/services/app_config/package_info.h"
#include "support/run_sync.h"

#include <QTest>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

// The account page must show exactly this name, so it has to equal the one the account is signed
// in with.
const QString kUser = QStringLiteral("tester@orlixvpn.invalid");
// This is the account's password as the test starts. The first successful change makes it stale,
// and the password test then uses it again to provoke a refusal.
const QString kPassword = QStringLiteral("test-only password");

// Expected texts are looked up by key, so rewording a translation does not break a test. The
// result matches the page only while the page is shown in English.
QString english(TextKey key)
{
    return AppLocalizations::forLanguage(u"en")->text(key);
}

// A null item reads as an empty string, so comparing it with a real text fails the expectation and
// the test does not crash.
QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// Outside links as a loaded configuration gives them: none at all.
class NoLinks final : public ExternalLinkSource {
public:
    // The answer is nullopt for whichever link and language is asked. The store made from this
    // source still receives the build's own addresses, so the contacts test also shows that
    // nullopt is not filled in from them.
    std::optional<QUrl> externalLink(OutsideLink, const QString &) const override { return std::nullopt; }
};

using AccountViews = AccountScreensBackend;

TEST_F(AccountViews, TheAccountShowsTheSignedInNameAndLeadsToThePasswordAndTheDeletion)
{
    // The stores reach the page under the names testUserStore and testMainStore, so the QML here
    // has to use those names.
    show(QStringLiteral("AccountView { anchors.fill: parent; userStore: testUserStore; mainStore: testMainStore }"));
    EXPECT_EQ(textOf(item(QStringLiteral("accountUsername"))), kUser);
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("account"));

    // The click moves the router, but the view keeps the page it was loaded with. That is why the
    // delete button can still be found and clicked below while the location is already
    // /recovery_password.
    view->click(item(QStringLiteral("changePasswordButton")));
    view->settle();
    EXPECT_EQ(router->location(), QStringLiteral("/recovery_password"));

    view->click(item(QStringLiteral("deleteAccountButton")));
    view->settle();
    // The check ends at the dialog being the active one. Nothing here answers it, so no deletion
    // is asked for.
    EXPECT_EQ(mainStore->activeDialog(), ActiveDialog::DeleteAccount);
}

// An account whose name is far too long for the page.
class AccountViewWithALongName : public AccountScreensBackend {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the name is in place for
    // whatever SetUp does with it. It has 120 letters plus the 17 characters of the domain part,
    // 137 in all.
    AccountViewWithALongName() { accountUser = QString(120, u'x') + QStringLiteral("@orlixvpn.invalid"); }
};

TEST_F(AccountViewWithALongName, TheNameTakesAtMostTwoLinesAndEndsWithAnEllipsis)
{
    show(QStringLiteral("AccountView { anchors.fill: parent; userStore: testUserStore; mainStore: testMainStore }"));
    QQuickItem *name = item(QStringLiteral("accountUsername"));
    ASSERT_NE(name, nullptr);
    // Eliding changes only what is drawn: the text property still holds the full name.
    EXPECT_EQ(textOf(name), accountUser);
    // Both checks are needed. A name that just fits two lines also has a line count of 2, and
    // truncated alone would hold for a name cut after one line.
    EXPECT_EQ(name->property("lineCount").toInt(), 2);
    EXPECT_TRUE(name->property("truncated").toBool());
}

TEST_F(AccountViews, APasswordChangeChecksTheFormSendsItAndEmptiesTheFields)
{
    // Loading the view does not move the router, so the store moves it first. The later checks,
    // that the page stays after a change and that the back arrow leaves it, start from this
    // location.
    userStore->openRecoveryView();
    ASSERT_EQ(router->location(), QStringLiteral("/recovery_password"));
    show(QStringLiteral("RecoveryPasswordView { anchors.fill: parent; userStore: testUserStore }"));
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("recovery_password"));

    // A confirmation that differs: the same text in both fields, nothing sent.
    typeInto(QStringLiteral("oldPassword"), kPassword);
    typeInto(QStringLiteral("newPassword"), QStringLiteral("new password 1"));
    typeInto(QStringLiteral("confirmNewPassword"), QStringLiteral("new password 2"));
    // Typing writes through to the store at once, before the button is pressed.
    EXPECT_EQ(userStore->newPasswordText(), QStringLiteral("new password 1"));
    view->click(item(QStringLiteral("applyPasswordButton")));
    view->settle();
    const QString mismatch = english(TextKey::passwordsNotEquals);
    // The mismatch is set on both the new and the repeated password, and the next check follows it
    // from the store to the field that shows it.
    EXPECT_EQ(userStore->errorMessageNewPassword(), mismatch);
    EXPECT_EQ(userStore->errorMessageRepeatNewPassword(), mismatch);
    EXPECT_EQ(item(QStringLiteral("newPassword"))->property("errorText").toString(), mismatch);
    // The list must still be empty here for the waits below to work: the first snack bar ends the
    // wait for the successful change, the second the wait for the refusal.
    EXPECT_TRUE(snackBars.isEmpty());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("recovery_password_errors"));

    // Typing clears that field's error.
    typeInto(QStringLiteral("confirmNewPassword"), QStringLiteral("x"));
    EXPECT_TRUE(userStore->errorMessageRepeatNewPassword().isEmpty());

    // The real change: the backend takes it, the fields empty, the page stays.
    userStore->setRepeatNewPasswordText(QStringLiteral("new password 1"));
    // The old and the new password still hold what was typed above. Only the repeated one had to
    // be replaced, so the form now agrees and the request goes out.
    view->click(item(QStringLiteral("applyPasswordButton")));
    // The answer comes from another process, so the test waits for the snack bar; the fields are
    // checked only after it has appeared.
    ASSERT_TRUE(waitFor([this] { return !snackBars.isEmpty(); }));
    EXPECT_EQ(snackBars.last(), english(TextKey::passwordChanged));
    EXPECT_TRUE(textOf(item(QStringLiteral("oldPassword"))).isEmpty());
    EXPECT_TRUE(textOf(item(QStringLiteral("newPassword"))).isEmpty());
    EXPECT_TRUE(textOf(item(QStringLiteral("confirmNewPassword"))).isEmpty());
    EXPECT_EQ(router->location(), QStringLiteral("/recovery_password"));

    // The old password no longer goes through: the backend refuses it.
    userStore->setCurrentPasswordText(kPassword);
    // The fields were emptied by the change, so the form is filled again, this time through the
    // store. The new password and its repeat are equal, which gets the form past its own check and
    // leaves the refusal to the backend.
    userStore->setNewPasswordText(QStringLiteral("another password"));
    userStore->setRepeatNewPasswordText(QStringLiteral("another password"));
    view->click(item(QStringLiteral("applyPasswordButton")));
    // The snack bar of the successful change is still in the list. Waiting for a non-empty list
    // would end at once and read that old text, so the wait is for the second one.
    ASSERT_TRUE(waitFor([this] { return snackBars.size() == 2; }));
    EXPECT_EQ(snackBars.last(), english(TextKey::passwordChangeError));

    // The back arrow returns to the account page.
    QQuickItem *back = view->find(QStringLiteral("appBarBack"));
    ASSERT_NE(back, nullptr);
    view->click(back);
    view->settle();
    EXPECT_EQ(router->location(), QStringLiteral("/account"));
}

TEST_F(AccountViews, TheAboutPageShowsTheVersionAndTheCompanyAndWritesToSupport)
{
    show(QStringLiteral("AboutUsView { anchors.fill: parent; mainStore: testMainStore }"));
    // The expected text is the translated word, a space and the version this build reports, so a
    // new version number needs no change here.
    EXPECT_EQ(textOf(item(QStringLiteral("aboutVersion"))),
              english(TextKey::version) + QLatin1Char(' ') + PackageInfo::ofThisBuild().version);
    EXPECT_FALSE(textOf(item(QStringLiteral("aboutCompanyName"))).isEmpty());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("about_us"));

    view->click(item(QStringLiteral("aboutEmail")));
    ASSERT_TRUE(waitFor([this] { return !openedLinks.isEmpty(); }));
    // Only the scheme is checked, so the support address can change without touching the test.
    EXPECT_TRUE(openedLinks.first().startsWith(QStringLiteral("mailto:"))) << openedLinks.first().toStdString();
}

TEST_F(AccountViews, TheContactsShowTheWebsiteOnlyWithAnAcceptableAddress)
{
    show(QStringLiteral(
        "ContactsScreen { anchors.fill: parent; mainStore: testMainStore; linksStore: testLinksStore }"));
    // These are the endings of the cards' object names: "website" is looked up as
    // "contactCard:website".
    const QStringList all{"company", "website", "bot", "support", "email"};
    for (const QString &card : all)
        EXPECT_NE(view->find(QStringLiteral("contactCard:") + card), nullptr) << card.toStdString();
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("contacts"));
    // One title is compared with a spelled-out German word. Looking it up by key would not show
    // that the German text itself reaches the card.
    view->texts().setLanguage(u"de");
    view->settle();
    EXPECT_EQ(
        textOf(
            item(QStringLiteral("contactCard:company"))->findChild<QQuickItem *>(QStringLiteral("contactCardTitle"))),
        QStringLiteral("Unternehmensdaten"));
    view->texts().setLanguage(u"en");
    view->grab(); // the grid places its cards when the window polishes

    view->click(item(QStringLiteral("contactCard:website")));
    ASSERT_TRUE(waitFor([this] { return !openedLinks.isEmpty(); }));
    // With the store the fixture starts with, the website card opens the build's own site address.
    EXPECT_EQ(openedLinks.first(), OutsideAddresses::fromBuild().site);

    view->click(item(QStringLiteral("contactCard:company")));
    view->settle();
    // The company card has to set two things, the open settings menu and the location; checking
    // one would not show that the other followed.
    EXPECT_EQ(mainStore->settingsOpenMenu(), SettingsMenuItems::About);
    EXPECT_EQ(router->location(), QStringLiteral("/about_us"));

    // A loaded configuration without an acceptable site: four cards.
    linksStore = std::make_unique<OutsideLinksStore>(std::make_shared<NoLinks>(), OutsideAddresses::fromBuild());
    // Replacing linksStore destroyed the store the earlier page was given, so the page is shown
    // again before its cards are looked up.
    show(QStringLiteral(
        "ContactsScreen { anchors.fill: parent; mainStore: testMainStore; linksStore: testLinksStore }"));
    EXPECT_EQ(view->find(QStringLiteral("contactCard:website")), nullptr);
    for (const QString &card :
         {QStringLiteral("company"), QStringLiteral("bot"), QStringLiteral("support"), QStringLiteral("email")})
        EXPECT_NE(view->find(QStringLiteral("contactCard:") + card), nullptr) << card.toStdString();
}

TEST_F(AccountViews, TheFaqFollowsTheInterfaceLanguageAndStartsCollapsedAfterASwitch)
{
    // The entries arrive from the backend after the store is made. Waiting for the three of them
    // and for the loading flag to drop means the page is drawn from a complete list.
    ASSERT_TRUE(waitFor([this] { return catalogStore->faqItems().size() == 3 && !catalogStore->isLoadingFAQList(); }));
    show(QStringLiteral("FAQBodyView { anchors.fill: parent; catalogStore: testCatalogStore }"));
    QQuickItem *first = item(QStringLiteral("faqItem:en_11"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(textOf(first->findChild<QQuickItem *>(QStringLiteral("faqQuestion"))), QStringLiteral("What is a VPN?"));
    // A collapsed entry still has its body in the tree, so the check is on visibility and not on
    // whether the item exists.
    EXPECT_FALSE(first->findChild<QQuickItem *>(QStringLiteral("faqBody"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("faq"));

    view->click(first->findChild<QQuickItem *>(QStringLiteral("faqHeader")));
    // The arrow is compared with exactly 180 degrees below, so a check made while it is still
    // turning would fail.
    view->settle(350);
    EXPECT_TRUE(first->findChild<QQuickItem *>(QStringLiteral("faqBody"))->isVisible());
    EXPECT_EQ(first->findChild<QQuickItem *>(QStringLiteral("faqArrow"))->rotation(), 180);
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("faq_open"));

    // German: the backend's German texts, every item new and collapsed; the
    // entry without a German text keeps its plain one.
    runSync(locale->changeLocalization(LanguageFlags::German), 10s);
    // The language is switched in two places: the locale above drives the backend's entries, and
    // this call the page's own texts.
    view->texts().setLanguage(u"de");
    ASSERT_TRUE(waitFor([this] { return view->find(QStringLiteral("faqItem:de_11")) != nullptr; }));
    // The entry may stand under its German name before its German text is there, so the text gets
    // a wait of its own. The item is looked up afresh on each try, as the list may replace it
    // meanwhile.
    ASSERT_TRUE(waitFor([this] {
        QQuickItem *entry = view->find(QStringLiteral("faqItem:de_11"));
        return entry && textOf(entry->findChild<QQuickItem *>(QStringLiteral("faqQuestion"))) == "Was ist ein VPN?";
    }));
    QQuickItem *german = item(QStringLiteral("faqItem:de_11"));
    EXPECT_FALSE(german->findChild<QQuickItem *>(QStringLiteral("faqBody"))->isVisible());
    // Entry 13 is the one without a German text: its name changes to de_13 while its question
    // stays in English.
    EXPECT_EQ(textOf(item(QStringLiteral("faqItem:de_13"))->findChild<QQuickItem *>(QStringLiteral("faqQuestion"))),
              QStringLiteral("Which servers are free?"));
    view->texts().setLanguage(u"en");
}

TEST_F(AccountViews, TheRoutedPagesFindTheirStoresInTheMainShell)
{
    // The stores the main shell hands out, as the wiring registers them.
    const auto lend = [](QObject *store) {
        // The fixture keeps owning the stores, so the shared pointer gets a deleter that does
        // nothing. With the default deleter the shell's release would delete a store that the
        // fixture deletes as well.
        return [store](app::ShellScope &) { return std::shared_ptr<QObject>(store, [](QObject *) {}); };
    };
    shells->add(app::Shell::main, QStringLiteral("userStore"), lend(userStore.get()));
    shells->add(app::Shell::main, QStringLiteral("mainStore"), lend(mainStore.get()));
    shells->add(app::Shell::main, QStringLiteral("catalogStore"), lend(catalogStore.get()));
    // The stores are registered before the router is sent to /account, because the routed page
    // below takes them from the main shell.
    router->go(QStringLiteral("/auth"));
    router->go(QStringLiteral("/account"));
    ASSERT_TRUE(waitFor([this] { return catalogStore->faqItems().size() == 3; }));

    app::RootViewState state;
    app::AppRoot appRoot(router.get(), &state, &navigation->dialogs(), &navigation->snackBars());
    view = std::make_unique<KitView>(890, 625);
    // The QML loaded next imports Orlix.App, so the app root has to be known to the engine before
    // the load.
    appRoot.exposeTo(view->engine());
    QQuickItem *made = view->load(QStringLiteral("import QtQuick\nimport Orlix.App\n"
                                                 "RoutedPage { anchors.fill: parent; "
                                                 "page: ({ path: \"/account\", view: \"AccountView\" }) }"));
    ASSERT_NE(made, nullptr) << view->errors().toStdString();
    view->settle();
    EXPECT_NE(view->find(QStringLiteral("mainFlow")), nullptr) << "a main-shell page stands in the shell's frame";
    EXPECT_EQ(textOf(item(QStringLiteral("accountUsername"))), kUser);

    // Only the page property changes; the router stays at /account. The entries were already
    // waited for above, so settling is enough for them to appear.
    made->setProperty("page", QVariantMap{{QStringLiteral("path"), QStringLiteral("/faq")},
                                          {QStringLiteral("view"), QStringLiteral("FAQBodyView")}});
    view->settle();
    EXPECT_NE(view->find(QStringLiteral("faqItem:en_11")), nullptr);
    // The view belongs to the fixture and would outlive this function, while its engine refers to
    // appRoot and state, which are locals. It is therefore destroyed here, before they are.
    view.reset();
}

} // namespace
} // namespace orlix::test
