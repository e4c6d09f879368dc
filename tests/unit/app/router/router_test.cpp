/*
 * Checks routing in two layers: the fixed route table with its page titles and view extras, and
 * then a live Router with its page stack and shell stores. The stack tests share a fixture whose
 * store factories count what they make, which tells a store that was kept from one made again. A
 * shell's scope appears when the router enters the shell, makes a store when its name is first
 * read, and goes once the stack has left the shell. That removal is deferred, so a test has to
 * call processEvents() before it checks that a scope or its stores are gone.
 */
#include "app/router/router.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QVariantMap>

#include <functional>

namespace orlix::app {
namespace {

void processEvents()
{
    // Deferred deletes are sent by hand because processEvents() alone does not deliver them when
    // no event loop is running, as in these tests. The null receiver means the pending deletes of
    // every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A screen reader announces each page by its title, in the interface's
// language; an unknown path or language still gets one.
TEST(Routes, EveryPageHasATitleInEveryLanguage)
{
    for (const app::Route &route : app::routes()) {
        SCOPED_TRACE(route.path.toStdString());
        for (const char *language : {"de", "en", "es", "fr", "ru", "tr"})
            EXPECT_FALSE(app::pageTitle(route.path, QString::fromLatin1(language)).trimmed().isEmpty()) << language;
    }
    // The fallbacks differ: an unknown language gets the English title of the page, while an
    // unknown or empty path gets the application's name.
    const struct {
        const char *path;
        const char *language;
        const char *title;
    } cases[] = {
        {"/auth", "en", "Authorization"}, {"/auth", "xx", "Authorization"}, {"/home", "de", "Startseite"},
        {"/nowhere", "en", "OrlixVPN"},   {"", "en", "OrlixVPN"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::pageTitle(QString::fromLatin1(c.path), QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.title))
            << c.path << " " << c.language;
}

TEST(Routes, AllThirtyOnePathsInTheRoutersOrderUnderTheirShells)
{
    // Compared as an ordered list, so moving a route in the table fails this test just as adding
    // or dropping one does.
    const QStringList expected{"/auth",
                               "/registration",
                               "/forgot_password",
                               "/mail_confirmation",
                               "/splash",
                               "/force_update",
                               "/greeting",
                               "/agreement",
                               "/notif_permit",
                               "/developer_settings",
                               "/home",
                               "/servers",
                               "/settings",
                               "/personal_settings",
                               "/settings_route",
                               "/faq",
                               "/contact",
                               "/about_us",
                               "/app_logs",
                               "/v2ray_logs",
                               "/account",
                               "/refferals",
                               "/connection_history",
                               "/connection_history_period",
                               "/device_sessions",
                               "/language_change",
                               "/recovery_password",
                               "/support",
                               "/create_ticket",
                               "/ticket_chat",
                               "/selecte_option_create_ticket"};
    QStringList paths;
    for (const Route &route : routes())
        paths << route.path;
    EXPECT_EQ(paths, expected);
    // /home counts as an inner page, yet the tests below find a main scope there, so an inner page
    // keeps the main shell alive too.
    EXPECT_EQ(findRoute("/auth")->shell, Shell::auth);
    EXPECT_EQ(findRoute("/splash")->shell, Shell::none);
    EXPECT_FALSE(findRoute("/splash")->noTransition);
    EXPECT_EQ(findRoute("/home")->shell, Shell::inner);
    EXPECT_EQ(findRoute("/support")->shell, Shell::main);
    EXPECT_FALSE(findRoute("/selecte_option_create_ticket")->hasPageKey);
    // Matched exactly as written.
    EXPECT_FALSE(findRoute("/referrals"));
    EXPECT_FALSE(findRoute("/home/"));
    EXPECT_FALSE(findRoute("/HOME"));
}

struct ExtraCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    QString path;
    // An invalid QVariant stands for a page opened without an extra.
    QVariant extra;
    QVariant expected;
};

class RouteExtras : public ::testing::TestWithParam<ExtraCase> {};

TEST_P(RouteExtras, GiveTheViewItsValueOrTheDefault)
{
    EXPECT_EQ(viewExtra(GetParam().path, GetParam().extra), GetParam().expected);
}

// What /agreement gets when its extra is missing or unusable: an empty title and the terms
// document.
const QVariantMap kTermsDefaults{{"title", QString()}, {"contentKey", QStringLiteral("terms")}};

// A value of the wrong type counts as no value: the text "true" gives false, and 5 in place of a
// map gives the terms defaults. A ticket option has no default of its own, so {"typeOption": 2} is
// unwrapped to 2 but a bare 2 gives an invalid QVariant.
INSTANTIATE_TEST_SUITE_P(
    Table, RouteExtras,
    ::testing::Values(
        ExtraCase{"MailConfirmationTrue", "/mail_confirmation", true, true},
        ExtraCase{"MailConfirmationText", "/mail_confirmation", QStringLiteral("true"), false},
        ExtraCase{"MailConfirmationNone", "/mail_confirmation", QVariant(), false},
        ExtraCase{"AgreementNone", "/agreement", QVariant(), kTermsDefaults},
        ExtraCase{"AgreementNotAMap", "/agreement", 5, kTermsDefaults},
        ExtraCase{"AgreementWrongTypes", "/agreement", QVariantMap{{"title", 1}, {"contentKey", true}}, kTermsDefaults},
        ExtraCase{"AgreementGiven", "/agreement",
                  QVariantMap{{"title", QStringLiteral("Privacy")}, {"contentKey", QStringLiteral("privacy")}},
                  QVariantMap{{"title", QStringLiteral("Privacy")}, {"contentKey", QStringLiteral("privacy")}}},
        ExtraCase{"TypeOptionGiven", "/selecte_option_create_ticket", QVariantMap{{"typeOption", 2}}, 2},
        ExtraCase{"TypeOptionNotAMap", "/selecte_option_create_ticket", 2, QVariant()}),
    [](const auto &info) { return std::string(info.param.name); });

// A store that says when it goes.
class Probe : public QObject {
public:
    explicit Probe(int *alive) : alive_(alive) { ++*alive_; }
    ~Probe() override { --*alive_; }

private:
    // Points at the fixture's counter, so a probe must not outlive the fixture.
    int *alive_;
};

// Registers one store for each way a scope can hold one: vpnStore is made new for each main scope,
// mainStore is shared and outlives it, and authStore belongs to the other shell.
class RouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The email is read when the factory runs, so the list shows what the scope held at the
        // first read of the store, not what later routes carry.
        stores->add(Shell::main, "vpnStore", [this](ShellScope &scope) {
            ++made;
            emails << scope.emailAfterRegistration();
            return std::make_shared<Probe>(&alive);
        });
        stores->add(Shell::main, "mainStore", [this](ShellScope &) {
            ++mainStoreInits; // the locator's one store, initialised on each first read
            return sharedMainStore;
        });
        stores->add(Shell::auth, "authStore", [this](ShellScope &) { return std::make_shared<Probe>(&alive); });
        router = std::make_unique<Router>(stores);
    }

    std::shared_ptr<ShellStores> stores = std::make_shared<ShellStores>();
    // The fixture's own reference; a count of 1 later proves that a scope which handed the store
    // out has let go of it.
    std::shared_ptr<QObject> sharedMainStore = std::make_shared<QObject>();
    std::unique_ptr<Router> router;
    // Live probes only, that is vpnStore and authStore; mainStore is a plain QObject and does not
    // count.
    int alive = 0;
    int made = 0;
    int mainStoreInits = 0;
    QStringList emails;
};

TEST_F(RouterTest, StartsAtTheSplash)
{
    EXPECT_EQ(router->location(), "/splash");
    EXPECT_EQ(router->matchedLocations(), QStringList{"/splash"});
    EXPECT_EQ(router->routingError(), QString());
    EXPECT_EQ(router->mainScope(), nullptr);
    EXPECT_EQ(router->authScope(), nullptr);
}

TEST_F(RouterTest, GoReplacesPushAddsAndPopRunsItsCompletionOnce)
{
    int changes = 0;
    QObject::connect(router.get(), &Router::changed, [&] { ++changes; });
    router->go("/auth");
    EXPECT_EQ(router->matchedLocations(), QStringList{"/auth"});
    int completed = 0;
    router->push("/registration", {}, [&] { ++completed; });
    router->push("/forgot_password");
    EXPECT_EQ(router->matchedLocations(), (QStringList{"/auth", "/registration", "/forgot_password"}));
    // Takes off /forgot_password, which was pushed without a completion, so the count stays at 0
    // until /registration itself goes.
    router->pop();
    EXPECT_EQ(completed, 0);
    router->pop();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(router->location(), "/auth");
    EXPECT_FALSE(router->canPop());
    // With one page left, pop does nothing: the page stays and no completion runs.
    router->pop();
    EXPECT_EQ(router->location(), "/auth");
    EXPECT_EQ(completed, 1);
    // One go, two pushes and two pops make five; the last pop changed nothing and so sent no
    // signal.
    EXPECT_EQ(changes, 5);
}

TEST_F(RouterTest, AGoDropsThePushedPagesWithoutCompletingThem)
{
    int completed = 0;
    // The stack is now /splash and /greeting; the go below replaces both. Code that must run
    // however a page goes away can't rely on the completion, since only a pop runs it.
    router->push("/greeting", {}, [&] { ++completed; });
    router->go("/home");
    EXPECT_EQ(router->matchedLocations(), QStringList{"/home"});
    EXPECT_EQ(completed, 0);
}

TEST_F(RouterTest, AnUnknownPathShowsTheRoutingErrorPage)
{
    router->go("/nowhere", 1);
    // The location keeps the path that was asked for, although the page shown is the error view.
    EXPECT_EQ(router->location(), "/nowhere");
    EXPECT_EQ(router->routingError(), "no route for location: /nowhere");
    EXPECT_EQ(router->pages().first().toMap().value("view").toString(), QString::fromLatin1(kRouteErrorView));
    // The error belongs to the current location, so going to a known path clears it.
    router->go("/splash");
    EXPECT_EQ(router->routingError(), QString());
}

TEST_F(RouterTest, TheMainShellMakesItsStoresOnFirstReadAndDisposesThemWhenLeft)
{
    router->go("/home", QVariantMap{{"isNotBackground", true}, {"emailAfterRegistration", QStringLiteral("a@b.c")}});
    QPointer<ShellScope> first = router->mainScope();
    ASSERT_TRUE(first);
    // Entering the shell makes no store; the factory first runs at the read below.
    EXPECT_EQ(made, 0);
    QObject *store = first->store("vpnStore");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(first->store("vpnStore"), store);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(emails, QStringList{"a@b.c"});
    EXPECT_EQ(first->store("mainStore"), sharedMainStore.get());

    // Moving inside the shell keeps its scope and its stores.
    router->go("/servers");
    // Both /home and /servers are in the main shell, so the same scope object has to carry over,
    // and with it the one live probe.
    EXPECT_EQ(router->mainScope(), first.data());
    EXPECT_EQ(alive, 1);

    router->go("/auth");
    EXPECT_EQ(router->mainScope(), nullptr);
    // The router drops its scope at once, but the object itself goes with the deferred deletes, so
    // the two checks below hold only after this call.
    processEvents();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(alive, 0);
    // The locator's store outlives the shell.
    EXPECT_EQ(sharedMainStore.use_count(), 1);

    // Entering again makes new stores and reads the shared one anew.
    router->go("/home");
    ASSERT_NE(router->mainScope(), nullptr);
    router->mainScope()->store("vpnStore");
    router->mainScope()->store("mainStore");
    EXPECT_EQ(made, 2);
    // Each of the two scopes ran the mainStore factory once, and both got the same object.
    EXPECT_EQ(mainStoreInits, 2);
    EXPECT_EQ(alive, 1);
}

QStringList criticalsOf(const std::function<void()> &action)
{
    // A Qt message handler is a plain function, so the lambda can't capture the list and reaches
    // it through this static pointer. One call must end before another begins.
    static QStringList *recorded = nullptr;
    QStringList messages;
    recorded = &messages;
    // While the action runs this handler replaces the previous one: critical messages are recorded
    // and those of other types are dropped.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtCriticalMsg && recorded)
                recorded->append(message);
        });
    action();
    qInstallMessageHandler(previous);
    recorded = nullptr;
    return messages;
}

// A misspelt name in a view must not leave the view quietly empty: the
// look-up is reported at once, with the name and the shell, and a debug build
// stops there. A store of the other shell is as unknown as a misspelt one.
TEST_F(RouterTest, AStoreNameTheShellDoesNotProvideIsReportedAtOnce)
{
    router->go("/home");
    ShellScope *main = router->mainScope();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->provides("vpnStore"));
    const struct {
        const char *name;
        const char *message;
    } cases[] = {
        {"vpnstore", "The main shell has no store named \"vpnstore\""},
        {"authStore", "The main shell has no store named \"authStore\""},
        {"", "The main shell has no store named \"\""},
        {"vpnStore ", "The main shell has no store named \"vpnStore \""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(main->provides(QString::fromLatin1(c.name)));
#ifdef QT_NO_DEBUG
        // Starts as a non-null pointer, so the null check below proves that store() returned null.
        QObject *found = main;
        EXPECT_EQ(criticalsOf([&] { found = main->store(QString::fromLatin1(c.name)); }),
                  QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(found, nullptr);
#else
        // The death test runs the look-up in a child process, so this one survives the abort and
        // goes on to the next row.
        EXPECT_DEATH(main->store(QString::fromLatin1(c.name)), "no store named");
#endif
    }
    EXPECT_EQ(made, 0) << "an unknown name makes nothing";
}

TEST_F(RouterTest, TheAuthShellLivesWhileOneOfItsPagesIsOnTheStack)
{
    router->go("/auth");
    QPointer<ShellScope> auth = router->authScope();
    ASSERT_TRUE(auth);
    // Without this read there would be no probe, and the count of 0 at the end would prove
    // nothing.
    auth->store("authStore");
    router->push("/agreement");
    // The pushed page lies on top of /auth, which is still on the stack and so keeps the scope.
    EXPECT_EQ(router->authScope(), auth.data());
    router->pop();
    router->go("/splash");
    processEvents();
    EXPECT_TRUE(auth.isNull());
    EXPECT_EQ(alive, 0);
}

TEST_F(RouterTest, TheMainShellReadsItsExtrasFromTheCurrentRoute)
{
    router->go("/home", QVariantMap{{"isNotBackground", true}});
    ShellScope *scope = router->mainScope();
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->isNotBackground());
    router->go("/servers");
    // The same scope said true a moment ago: the flag is looked up in the current route's extra on
    // each read, and /servers was opened without one.
    EXPECT_FALSE(scope->isNotBackground());
    router->go("/home", QVariantMap{{"isNotBackground", QStringLiteral("yes")}});
    EXPECT_FALSE(scope->isNotBackground());
    router->go("/home", true);
    // A bare true is not the map the shell looks in, so it counts as no flag, just as the text
    // "yes" does above.
    EXPECT_FALSE(scope->isNotBackground());
    EXPECT_EQ(scope->emailAfterRegistration(), QString());
}

} // namespace
} // namespace orlix::app
