// The developer gate and page: the logo's tap series on virtual time, the
// password dialog (six languages, wrong and right passwords, the server
// switch), and the page over the real DevConfig in a preferences file.

#include "ui/kit_view.h"
#include "ui/layout_check.h"

#include "app/dev/developer_access.h"
#include "app/dev/developer_environment.h"
#include "app/dev/developer_settings_store.h"
#include "app/dev/tap_series.h"
#include "app/di/sign_in_screens_wiring.h"
#include "app/navigation/app_navigation_service.h"
#include "app/router/router.h"
#include "data/dev/dev_config.h"
#include "data/preference/app_preferences.h"
#include "domain/use_cases/dev/verify_dev_password_use_case.h"
#include "shared/config/flavor.h"
#include "shared/di/service_locator.h"
#include "support/fake_keychain.h"
#include "support/manual_time.h"
#include "support/run_sync.h"
#include "ui/screens/app_screen_view.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Its small letters matter: the test of wrong passwords puts it in capitals and needs that to give
// a different string.
const QString kDevPassword = u"dev only: not a real password"_s;

// Overrides held in memory, each call written down.
class RecordingOverrides final : public DeveloperOverrides {
public:
    QString baseUrl() const override { return url; }
    QString port() const override { return portText; }
    bool logsEnabled() const override { return logs; }
    bool isUsingProdServer() const override { return prod; }
    // The setters are coroutines that do not suspend, so the value and the call record are in
    // place as soon as the call returns.
    QCoro::Task<> setLogsEnabled(bool value) override
    {
        // A bool goes through arg as a number, so switching on is written down as "logs 1".
        calls << u"logs %1"_s.arg(value);
        logs = value;
        co_return;
    }
    QCoro::Task<> setBaseUrl(QString value) override
    {
        // The brackets make an empty value or stray blanks visible: "url []" differs from "url [
        // ]".
        calls << u"url [%1]"_s.arg(value);
        url = value;
        co_return;
    }
    QCoro::Task<> setPort(QString value) override
    {
        calls << u"port [%1]"_s.arg(value);
        portText = value;
        co_return;
    }
    QCoro::Task<> switchToOppositeServer() override
    {
        calls << u"switch"_s;
        prod = !prod;
        co_return;
    }

    QString url;
    QString portText;
    bool logs = false;
    // Starts on production, so the dialog first names that server and the first switch leads to
    // the develop one.
    bool prod = true;
    QStringList calls;
};

TEST(TapSeriesRule, FiveTapsWithinThreeSecondsOfTheFirst)
{
    // One expected answer for each tap: the two lists of a case have the same length, and opens
    // holds what tap returned at that moment.
    struct Case {
        const char *name;
        QList<qint64> atMs;
        QList<bool> opens;
    };
    // The window is measured from the first tap and includes its end: 3000 - 0 still opens, 3001 -
    // 0 does not. The tap that is too late becomes the first of a new series, so after 3500 the
    // fifth is at 3900. An opening ends its series, which is why ten quick taps open at the fifth
    // and the tenth. A time before the series' start, 4000 after 5000, also begins anew and opens
    // at 4004.
    const Case cases[] = {
        {"five quick taps", {0, 100, 200, 300, 400}, {false, false, false, false, true}},
        {"the fifth exactly 3 s after the first", {0, 1000, 2000, 2500, 3000}, {false, false, false, false, true}},
        {"the fifth 1 ms too late starts over", {0, 1000, 2000, 2500, 3001}, {false, false, false, false, false}},
        {"four, a pause, then one more: a series of one",
         {0, 100, 200, 300, 3500, 3600, 3700, 3800, 3900},
         {false, false, false, false, false, false, false, false, true}},
        {"ten quick taps open twice",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {false, false, false, false, true, false, false, false, false, true}},
        {"a clock going back starts over",
         {5000, 4000, 4001, 4002, 4003, 4004},
         {false, false, false, false, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new series for each case, so taps left over from one cannot count in the next.
        TapSeries series;
        QList<bool> opens;
        for (const qint64 at : c.atMs)
            opens << series.tap(at);
        EXPECT_EQ(opens, c.opens);
    }
}

// Puts an environment of recorders into the ServiceLocator, from which the QML under test gets its
// developer access. A test taps and types through the view and then reads overrides, pushed,
// snackBars, pops and revisions.
class DeveloperGate : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment->clock = &time;
        environment->overrides = overrides;
        environment->hasPassword = true;
        // The use case gets the SHA-256 of the password as lower-case hex, not the password. The
        // lambda copies the use case, since this local is gone when SetUp returns.
        const VerifyDevPasswordUseCase verify(
            QString::fromLatin1(QCryptographicHash::hash(kDevPassword.toUtf8(), QCryptographicHash::Sha256).toHex()));
        environment->verifyPassword = [verify](const QString &password) { return verify.execute(password); };
        // This and the callbacks below write into the fixture through this, so the environment
        // must not be called once the fixture is gone; TearDown empties the locator for that
        // reason.
        environment->push = [this](const QString &location) { pushed << location; };
        environment->pop = [this] { ++pops; };
        environment->showSnackBar = [this](const QString &text, SnackBarType) { snackBars << text; };
        environment->bumpDebugRevision = [this] { ++revisions; };
        ServiceLocator::instance().registerSingleton<DeveloperEnvironment>(environment);
    }
    void TearDown() override
    {
        // The view goes first because its items still use the environment, then the locator. The
        // warnings are read last, so that those given while the QML is torn down count as well.
        view.reset();
        ServiceLocator::instance().reset();
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }

    void load(const QString &qml, int width = 890, int height = 625)
    {
        view = std::make_unique<KitView>(width, height);
        // The imports are put in front here, so the tests pass just the item. A failed load ends
        // this helper, not the test.
        ASSERT_NE(view->load(u"import QtQuick\nimport Orlix.App\n"_s + qml), nullptr) << view->errors().toStdString();
    }
    // A missing item is recorded as a failure here. A test that accepts absence, such as
    // dialogShown, asks the view directly instead.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = view->find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // A dialog that was not created and one that exists but is hidden both count as closed.
    bool dialogShown() const
    {
        QQuickItem *dialog = view->find(u"developerServerLine"_s);
        return dialog && dialog->isVisible();
    }
    // Time moves between the taps and not before the first, so five taps at 200 ms span 800 ms.
    // Two calls in a row therefore put the second call's first tap at the same moment as the last
    // tap before it.
    void tapLogo(int times, std::chrono::milliseconds apart = 200ms)
    {
        for (int i = 0; i < times; ++i) {
            if (i > 0)
                time.advance(apart);
            view->click(item(u"logoTapArea"_s));
        }
        view->settle();
    }
    // Sets the inner input's text in one step: it replaces what was there and needs no focus.
    // Tests about keys type through the window instead.
    void typePassword(const QString &text)
    {
        QQuickItem *input = item(u"developerPassword"_s)->findChild<QQuickItem *>(u"inputText"_s);
        input->setProperty("text", text);
    }

    WarningRecorder warnings;
    // Declared before the environment, which keeps its address.
    ManualTime time;
    std::shared_ptr<RecordingOverrides> overrides = std::make_shared<RecordingOverrides>();
    std::shared_ptr<DeveloperEnvironment> environment = std::make_shared<DeveloperEnvironment>();
    QStringList pushed;
    QStringList snackBars;
    int pops = 0;
    int revisions = 0;
    std::unique_ptr<KitView> view;
};

TEST_F(DeveloperGate, FiveQuickTapsOnTheLogoOpenTheDialogAndALateTapStartsOver)
{
    load(u"Item { LogoWithNameWidget { anchors.centerIn: parent } }"_s);
    tapLogo(4);
    // The four taps came at 0, 200, 400 and 600 ms; 2401 ms more put the fifth at 3001, just
    // outside the three seconds.
    time.advance(3001ms - 600ms);
    view->click(item(u"logoTapArea"_s));
    EXPECT_FALSE(dialogShown()) << "the fifth tap came 3.001 s after the first";
    // These come at 3001, 3201 and 3401 ms. With the late tap they make four, so the dialog must
    // still be closed; the tap at 3601 is the fifth.
    tapLogo(3);
    EXPECT_FALSE(dialogShown());
    time.advance(200ms);
    view->click(item(u"logoTapArea"_s));
    view->settle();
    ASSERT_TRUE(dialogShown()) << "the late tap began a series of five";
    EXPECT_EQ(item(u"developerServerLine"_s)->property("text").toString(), u"Current server: Production"_s);
    EXPECT_EQ(item(u"developerPassword"_s)->findChild<QQuickItem *>(u"inputText"_s)->hasActiveFocus(), true);
    expectCleanInAllLanguages(*view, u"screens"_s, u"developer_access"_s);
}

TEST_F(DeveloperGate, TheGateStaysShutWithoutAPasswordInTheBuild)
{
    environment->hasPassword = false;
    load(u"Item { LogoWithNameWidget { anchors.centerIn: parent } }"_s);
    // Enough taps for two series of five, so the missing password alone keeps the dialog away.
    tapLogo(10, 10ms);
    EXPECT_FALSE(dialogShown());
}

TEST_F(DeveloperGate, AWrongOrEmptyPasswordOpensNothing)
{
    load(u"Item { LogoWithNameWidget { anchors.centerIn: parent } }"_s);
    // Empty, different, with a blank at the end, and in capitals: the password is compared
    // exactly, with no trimming and no folding of case.
    for (const QString &wrong : {QString(), u"nope"_s, kDevPassword + u' ', kDevPassword.toUpper()}) {
        tapLogo(5);
        ASSERT_TRUE(dialogShown());
        typePassword(wrong);
        view->click(item(u"developerSignIn"_s));
        EXPECT_FALSE(dialogShown());
    }
    EXPECT_EQ(snackBars, QStringList(4, u"Incorrect password"_s));
    EXPECT_TRUE(pushed.isEmpty());

    // Cancel closes without a word.
    tapLogo(5);
    // The right password is typed before Cancel, so a cancel that checked it would show up as a
    // pushed page.
    typePassword(kDevPassword);
    view->click(item(u"developerCancel"_s));
    EXPECT_FALSE(dialogShown());
    EXPECT_TRUE(pushed.isEmpty());
    tapLogo(5);
    EXPECT_EQ(item(u"developerPassword"_s)->property("text").toString(), QString())
        << "the typed password went with the dialog";
}

TEST_F(DeveloperGate, TheRightPasswordOpensTheDeveloperPageAlsoByEnter)
{
    load(u"Item { LogoWithNameWidget { anchors.centerIn: parent } }"_s);
    tapLogo(5);
    // The field is still empty, and signing in with it is refused like a wrong password.
    view->click(item(u"developerSignIn"_s));
    EXPECT_EQ(snackBars, QStringList{u"Incorrect password"_s});
    tapLogo(5);
    typePassword(kDevPassword);
    view->click(item(u"developerSignIn"_s));
    EXPECT_EQ(pushed, QStringList{u"/developer_settings"_s});
    tapLogo(5);
    QQuickItem *input = item(u"developerPassword"_s)->findChild<QQuickItem *>(u"inputText"_s);
    // Real key events go to the item with focus, so the input takes it before the typing and
    // before Return.
    input->forceActiveFocus();
    AppScreenView::typeInto(view->window(), kDevPassword);
    QTest::keyClick(&view->window(), Qt::Key_Return);
    view->settle();
    EXPECT_FALSE(dialogShown());
    // One page from the button and one from Return.
    EXPECT_EQ(pushed.size(), 2);
}

TEST_F(DeveloperGate, TheSwitchNeedsThePasswordAndKeepsTheDialogOpen)
{
    load(u"Item { LogoWithNameWidget { anchors.centerIn: parent } }"_s);
    tapLogo(5);
    typePassword(u"wrong"_s);
    view->click(item(u"developerSwitchServer"_s));
    EXPECT_EQ(snackBars, QStringList{u"Incorrect password"_s});
    EXPECT_EQ(item(u"developerServerLine"_s)->property("text").toString(), u"Current server: Production"_s);
    // The refusal has to come before the override is touched; no call at all may be written down.
    EXPECT_TRUE(overrides->calls.isEmpty());

    typePassword(kDevPassword);
    view->click(item(u"developerSwitchServer"_s));
    view->settle();
    EXPECT_EQ(overrides->calls, QStringList{u"switch"_s});
    EXPECT_TRUE(dialogShown());
    EXPECT_EQ(item(u"developerServerLine"_s)->property("text").toString(), u"Current server: Develop"_s);
    EXPECT_EQ(snackBars.last(), u"Switched to dev server"_s);
    expectCleanInAllLanguages(*view, u"screens"_s, u"developer_access_dev_server"_s);
    // The password is not typed again: it stayed in the open dialog, and the second switch goes
    // back to production.
    view->click(item(u"developerSwitchServer"_s));
    view->settle();
    EXPECT_EQ(snackBars.last(), u"Switched to prod server"_s);
    EXPECT_EQ(item(u"developerServerLine"_s)->property("text").toString(), u"Current server: Production"_s);
}

TEST_F(DeveloperGate, ASwitchFinishingAfterTheLogoWentStillHoldsButSaysNothing)
{
    auto access = std::make_unique<DeveloperAccess>(environment);
    // The clock stands still, so the five taps fall on the same moment and are well inside the
    // window.
    for (int i = 0; i < 5; ++i)
        access->tap();
    ASSERT_TRUE(access->dialogOpen());
    access->switchServer(kDevPassword);
    // The owner goes away right after the switch was asked for. The event loop then gets a turn,
    // so that anything still queued runs while the object no longer exists.
    access.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(overrides->calls, QStringList{u"switch"_s});
}

TEST_F(DeveloperGate, TheDeveloperPageSavesTheTrimmedFieldsAndSwitchesTheLogs)
{
    // Set before the page is loaded, since the page takes the stored values when it is created.
    overrides->url = u"https://stored.example.org/api/"_s;
    overrides->portText = u"8443"_s;
    load(u"DeveloperView {}"_s);
    EXPECT_EQ(item(u"developerBaseUrlInput"_s)->property("text").toString(), u"https://stored.example.org/api/"_s);
    EXPECT_EQ(item(u"developerPortInput"_s)->property("text").toString(), u"8443"_s);
    expectCleanInAllLanguages(*view, u"screens"_s, u"developer_settings"_s);

    item(u"developerBaseUrlInput"_s)->findChild<QQuickItem *>(u"inputText"_s)->forceActiveFocus();
    // Selects the stored address, so the typed one replaces it instead of being added to it.
    QTest::keyClick(&view->window(), Qt::Key_A, Qt::ControlModifier);
    AppScreenView::typeInto(view->window(), u"  http://127.0.0.1:9000/api/ "_s);
    item(u"developerPortInput"_s)->findChild<QQuickItem *>(u"inputText"_s)->forceActiveFocus();
    QTest::keyClick(&view->window(), Qt::Key_A, Qt::ControlModifier);
    // Empties the field first: what is left after typing "9x0" then comes from those three keys,
    // and the letter is dropped.
    QTest::keyClick(&view->window(), Qt::Key_Backspace);
    AppScreenView::typeInto(view->window(), u"9x0"_s);
    view->settle();
    EXPECT_EQ(item(u"developerPortInput"_s)->property("text").toString(), u"90"_s) << "the port takes digits";
    view->click(item(u"developerSave"_s));
    // The address is saved without the blanks typed around it, and before the port.
    EXPECT_EQ(overrides->calls, (QStringList{u"url [http://127.0.0.1:9000/api/]"_s, u"port [90]"_s}));
    QQuickItem *snackBar = item(u"snackBar"_s);
    EXPECT_TRUE(snackBar->isVisible());
    EXPECT_EQ(snackBar->property("text").toString(), u"Сохранено. Вступит в силу сразу."_s);
    EXPECT_EQ(snackBar->parentItem()->property("duration").toInt(), 4000);

    // Clears the record of the save, so the next check sees the logs switch alone.
    overrides->calls.clear();
    view->click(item(u"developerLogsSwitch"_s));
    EXPECT_EQ(overrides->calls, QStringList{u"logs 1"_s});
    EXPECT_EQ(revisions, 1) << "the settings menu reads the switch again at once";
    EXPECT_TRUE(item(u"developerLogsSwitch"_s)->property("valueSwitch").toBool());

    view->click(item(u"developerBack"_s));
    EXPECT_EQ(pops, 1);
}

// The page over the wiring's environment and the real DevConfig: both fields
// empty store two empty overrides, and the requests go to the flavour's base.
TEST(DeveloperPageOverDevConfig, SavingEmptyFieldsTurnsTheOverridesOff)
{
    WarningRecorder warnings;
    QTemporaryDir dir;
    // A real preferences file in a temporary folder, with the keychain replaced, so nothing of the
    // user's own settings is read or written.
    auto preferences = std::make_shared<AppPreferences>(KeyValueStore::load(dir.filePath(u"prefs.json"_s)),
                                                        std::make_shared<FakeKeychain>());
    auto config = std::make_shared<DevConfig>(preferences, Flavor::production);
    // Both overrides hold a value at first, so the empty ones at the end can come from nothing but
    // the save.
    runSync(config->setBaseUrl(u"https://override.example.org/api/"_s));
    runSync(config->setPort(u"8443"_s));
    ServiceLocator &locator = ServiceLocator::instance();
    locator.registerSingleton<DevConfig>(config);
    auto navigation = std::make_shared<AppNavigationService>();
    locator.registerSingleton<AppNavigationService>(navigation);
    app::registerSignInScreens(locator);
    {
        // The view lives in an inner block, so it is gone before the locator it takes its store
        // from is reset.
        KitView view(890, 625);
        ASSERT_NE(view.load(u"import QtQuick\nimport Orlix.App\nDeveloperView {}"_s), nullptr);
        QQuickItem *url = view.find(u"developerBaseUrlInput"_s);
        EXPECT_EQ(url->property("text").toString(), u"https://override.example.org/api/"_s);
        auto *store = view.root()->findChild<DeveloperSettingsStore *>();
        ASSERT_NE(store, nullptr);
        // Blanks on their own trim to an empty text, so they turn the override off just as the
        // empty port does.
        store->setUrlText(u"   "_s);
        store->setPortText(QString());
        view.settle();
        // The field shows the blanks as they were set; trimming happens at the save and not while
        // editing.
        EXPECT_EQ(url->property("text").toString(), u"   "_s);
        view.click(view.find(u"developerSave"_s));
        view.settle();
        EXPECT_EQ(config->baseUrlOverride(), QString());
        EXPECT_EQ(config->portOverride(), QString());
        EXPECT_TRUE(view.find(u"snackBar"_s)->isVisible());
    }
    // Reset before the warnings are read, so that those from taking the services down are counted
    // and the next test starts with an empty locator.
    locator.reset();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

} // namespace
} // namespace orlix::test
