/*
 * Loads a real RootView into a real QQuickWindow and checks what it draws as the router, the
 * dialog host, the view state and the language service change. The fixture owns the services the
 * view works with, fakes the window control and the endpoint store, and finds drawn items by
 * object name in the visual tree. The usual path is to change a service, call settle() so that
 * bindings and deferred deletions catch up, and then look the item up again. TearDown also fails a
 * test that left a recorded warning, even if its own checks passed.
 */
#include "app/di/app_use_cases.h"
#include "app/main/root_view.h"
#include "app/navigation/app_navigation_service.h"
#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/navigation/error_dialog_model.h"
#include "app/navigation/notice_dialog_models.h"
#include "app/navigation/view_text_lookup.h"
#include "app/router/router.h"
#include "app/services/locale/locale_service.h"
#include "app/splash/no_internet_dialog_model.h"
#include "app/splash/still_splash.h"
#include "platform/api/window_control.h"
#include "shared/di/service_locator.h"
#include "support/run_sync.h"
#include "support/shell_stores_making_nothing.h"
#include "ui/fake_endpoint_store.h"
#include "ui/kit_view.h"
#include "unit/app/services/catalog/scripted_catalog_backend.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace orlix::app {
namespace {

// Keeps the handlers the root view installs so that a test can fire them itself, and counts hide
// and destroy requests instead of acting on a window.
class FakeWindowControl final : public platform::WindowControl {
public:
    void setPreventClose(bool) override {}
    void setCloseHandler(std::function<void()> handler) override { onClose = std::move(handler); }
    void setQuitHandler(std::function<void()> handler) override { onQuit = std::move(handler); }
    // Plays the desktop's quit request by calling the installed handler directly; before one is
    // installed it does nothing.
    void requestQuit() override
    {
        if (onQuit)
            onQuit();
    }
    void setVisibilityHandler(std::function<void(platform::WindowVisibility)> handler) override
    {
        onVisibility = std::move(handler);
    }
    // Constant whatever hide() was asked, so a test has to read the counters to learn what
    // happened.
    platform::WindowVisibility visibility() const override { return platform::WindowVisibility::shown; }
    void setTrayShown(bool) override {}
    void show() override {}
    void hide() override { ++hides; }
    void destroy() override { ++destroys; }

    std::function<void()> onClose;
    std::function<void()> onQuit;
    int destroys = 0;
    std::function<void(platform::WindowVisibility)> onVisibility;
    int hides = 0;
};

class RootViewTest : public ::testing::Test {
protected:
    // Order matters: the window has its size and is shown, and the still splash is in it, before
    // the view is built and loaded, so the view starts over an existing splash.
    void SetUp() override
    {
        window.resize(890, 625);
        window.show();
        // As the library's entry leaves the window: the still splash drawn.
        stillSplash = new StillSplash(window.contentItem());
        RootViewContext context{&router, navigation, texts, windowControl, nullptr, endpoints, stillSplash};
        view = new RootView(window, context);
        // load() answers with a text, and an empty one counts as success; on failure the assertion
        // prints that text and skips the test body.
        ASSERT_EQ(view->load(), QString());
        settle();
    }
    // The view is deleted while the window and the services it was given are still alive. The
    // warnings are read after settle(), so those raised during destruction count too.
    void TearDown() override
    {
        delete view;
        settle();
        EXPECT_EQ(warnings.warnings(), QStringList());
    }
    // Several rounds, because handling one event can post further ones. Deferred deletes are asked
    // for by type, since processEvents() alone leaves deleteLater() objects alive when no event
    // loop is running. Without this, lookups could still find items that are already on their way
    // out.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Through the visual tree: items a Repeater or a StackView made are not
    // QObject children of the root.
    static QQuickItem *findIn(QQuickItem *item, const QString &name)
    {
        // A null item is returned as it is, so "no root" and "not found" look the same to the
        // caller. The search is depth first and the first match wins.
        if (!item || item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findIn(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *find(const QString &name) const { return findIn(qobject_cast<QQuickItem *>(view->rootItem()), name); }
    // Falls back to an empty name when there is no stack or no current page, so a comparison with
    // a page name fails instead of dereferencing null.
    QString shownPage() const
    {
        auto *stack = find("pageStack");
        auto *page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        return page ? page->objectName() : QString();
    }

    // Declared before the window and the services, so it is built first and destroyed last among
    // them.
    test::WarningRecorder warnings;
    QQuickWindow window;
    // The screens stand empty: the root view's own work needs no store.
    Router router{test::shellStoresMakingNothing()};
    // The navigation keeps the address of the router, which is why the router is declared above it
    // and is destroyed after the fixture's members that follow it.
    std::shared_ptr<AppNavigationService> navigation = [this] {
        auto made = std::make_shared<AppNavigationService>();
        made->setRouter(&router);
        return made;
    }();
    std::shared_ptr<ViewTextLookup> texts = std::make_shared<ViewTextLookup>();
    std::shared_ptr<FakeWindowControl> windowControl = std::make_shared<FakeWindowControl>();
    std::shared_ptr<test::FakeEndpointStore> endpoints = std::make_shared<test::FakeEndpointStore>();
    // A guarded pointer: it turns null by itself when the item is deleted, which is how the tests
    // see that the still splash is gone.
    QPointer<QQuickItem> stillSplash;
    RootView *view = nullptr;
};

// Walks the three ways a page changes: go() replaces, push() puts a page on top, and pop() brings
// the one below back. With /home under /support, the pop shows /home again.
TEST_F(RootViewTest, ShowsTheSplashAndFollowsTheRouter)
{
    EXPECT_EQ(shownPage(), "page:/splash");
    EXPECT_TRUE(navigation->viewAttached());
    EXPECT_TRUE(navigation->snackBars().attached());
    ASSERT_NE(texts->table(), nullptr);
    router.go("/home");
    settle();
    EXPECT_EQ(shownPage(), "page:/home");
    router.push("/support");
    settle();
    EXPECT_EQ(shownPage(), "page:/support");
    router.pop();
    settle();
    EXPECT_EQ(shownPage(), "page:/home");
    // A path such as /nowhere gets a page named after it as well, rather than leaving the previous
    // page up.
    router.go("/nowhere");
    settle();
    EXPECT_EQ(shownPage(), "page:/nowhere");
}

// The page stack, loaded after the still splash's frame, still receives its
// first page, and the still splash goes once it is drawn over.
TEST_F(RootViewTest, ThePagesReplaceTheStillSplash)
{
    EXPECT_EQ(shownPage(), "page:/splash");
    EXPECT_TRUE(stillSplash.isNull());
}

// Loading takes the whole page stack away, and the snack bar host detaches with it. When loading
// ends the stack is made anew and shows /splash again, where the router still stands.
TEST_F(RootViewTest, ShowsNothingWhileTheLanguageLoads)
{
    view->state().setLoadingLocale(true);
    settle();
    EXPECT_EQ(find("pageStack"), nullptr);
    EXPECT_FALSE(navigation->snackBars().attached());
    view->state().setLoadingLocale(false);
    settle();
    EXPECT_EQ(shownPage(), "page:/splash");
}

TEST_F(RootViewTest, TheQuittingOverlayCoversThePagesWhileQuitting)
{
    // The overlay exists from the start and merely changes visibility, so this pointer can be used
    // again after the state changes.
    auto *overlay = find("quittingOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    view->state().setQuitting(true);
    settle();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(find("quittingText")->property("text").toString().isEmpty());
}

TEST_F(RootViewTest, TheCloseButtonHidesTheWindow)
{
    // Checked first because calling an empty std::function throws, which would hide the real
    // reason for the failure.
    ASSERT_TRUE(windowControl->onClose);
    windowControl->onClose();
    EXPECT_EQ(windowControl->hides, 1);
}

// Without a VPN service there is no tray store: a quit the desktop asks for
// ends the window at once.
TEST_F(RootViewTest, AQuitAskedForWithoutATrayStoreEndsTheWindow)
{
    ASSERT_TRUE(windowControl->onQuit);
    windowControl->requestQuit();
    EXPECT_EQ(windowControl->destroys, 1);
}

// Nobody answers this dialog: leaving its page by go() removes it from the screen and also
// completes the task its caller waits on, so that caller is not left hanging.
TEST_F(RootViewTest, DialogsAreDrawnOverThePagesAndGoWithTheirPage)
{
    test::Pending<void> dialog(navigation->showAlertDialog(
        [](QObject *context) { return new ConfirmationAlertDialogModel("Title", "Message", {}, context); }));
    settle();
    EXPECT_NE(find("dialog:ConfirmationAlertDialogModel"), nullptr);
    router.go("/auth");
    settle();
    EXPECT_EQ(find("dialog:ConfirmationAlertDialogModel"), nullptr);
    EXPECT_TRUE(dialog.done());
}

// The sign-in notices are drawn by their kinds and their one button closes them.
TEST_F(RootViewTest, NoticesAreDrawnAndCloseThroughTheHost)
{
    test::Pending<void> notice(navigation->showAlertDialog(
        [](QObject *context) { return new NoticeDialogModel("Title", "Message", context); }));
    test::Pending<void> registration(navigation->showAlertDialog([](QObject *context) {
        return new RegistrationNoticeModel("Signed in as", "new.user@example.com", "", context);
    }));
    settle();
    for (const char *name : {"dialog:NoticeDialogModel", "dialog:RegistrationNoticeModel"}) {
        auto *drawn = find(name);
        ASSERT_NE(drawn, nullptr) << name;
        // The outer item alone proves little: it is found by the model's name, while its "item"
        // property shows that something was really drawn for that kind.
        EXPECT_NE(drawn->property("item").value<QQuickItem *>(), nullptr) << name << " has nothing drawn";
    }
    // A copy of the list, so closing entries inside the loop does not disturb the sequence being
    // walked.
    auto entries = navigation->dialogs().dialogs();
    for (QObject *entry : entries)
        navigation->dialogs().close(entry);
    settle();
    EXPECT_EQ(find("dialog:NoticeDialogModel"), nullptr);
    EXPECT_TRUE(notice.done());
    EXPECT_TRUE(registration.done());
}

// Sets just the two texts; the error rows of the click table need no callbacks because they watch
// whether the dialog closes.
ErrorDialogRequest titledError()
{
    ErrorDialogRequest request;
    request.title = QStringLiteral("Title");
    request.message = QStringLiteral("Message");
    return request;
}

// A click beside a dialog closes it only where its caller allowed that, and
// runs none of its actions; a click on its box closes nothing.

TEST_F(RootViewTest, AClickBesideADialogClosesItWhenItIsDismissible)
{
    using Builder = NavigationService::DialogBuilder;
    int actions = 0;
    // Both callbacks raise the same counter, so it stays at 0 only if neither of them ran.
    const auto confirmation = [&actions](QObject *context) -> QObject * {
        return new ConfirmationAlertDialogModel(
            "Title", "Message", [&actions] { ++actions; }, context, [&actions] { ++actions; });
    };
    const auto noInternet = [&actions](QObject *context) -> QObject * {
        return new NoInternetDialogModel(
            "Title", "Message", [&actions] { ++actions; }, context, [&actions] { ++actions; });
    };
    // Each row opens one dialog, clicks once and says whether that click closes it. The first
    // three rows use the same dialog and vary the two things that decide: a click beside it closes
    // it, a click on its box does not, and neither does a click beside it when it is not
    // dismissible.
    const struct {
        const char *name;
        Builder builder;
        bool dismissible;
        const char *drawn;
        bool clickOnTheBox;
        bool closes;
    } cases[] = {
        {"confirmation, beside", confirmation, true, "dialog:ConfirmationAlertDialogModel", false, true},
        {"confirmation, on its box", confirmation, true, "dialog:ConfirmationAlertDialogModel", true, false},
        {"confirmation, not dismissible", confirmation, false, "dialog:ConfirmationAlertDialogModel", false, false},
        {"notice, beside", [](QObject *c) -> QObject * { return new NoticeDialogModel("Title", "Message", c); }, true,
         "dialog:NoticeDialogModel", false, true},
        {"error, beside", [](QObject *c) -> QObject * { return new ErrorDialogModel(titledError(), c); }, true,
         "dialog:ErrorDialogModel", false, true},
        {"error, not dismissible", [](QObject *c) -> QObject * { return new ErrorDialogModel(titledError(), c); },
         false, "dialog:ErrorDialogModel", false, false},
        // The start-up's question whether to disconnect first is asked so.
        {"disconnect question, not dismissible", noInternet, false, "dialog:NoInternetDialogModel", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The builders capture the counter by reference, so it is cleared here to keep one row's
        // count out of the next.
        actions = 0;
        test::Pending<void> shown(navigation->showAlertDialog(c.builder, c.dismissible));
        settle();
        auto *drawn = find(c.drawn);
        ASSERT_NE(drawn, nullptr);
        auto *item = drawn->property("item").value<QQuickItem *>();
        ASSERT_NE(item, nullptr);
        // Scene coordinates close to the window's top left corner, outside the dialog's box.
        QPointF at(8, 8);
        if (c.clickOnTheBox) {
            auto *box = findIn(item, QStringLiteral("alertBox"));
            ASSERT_NE(box, nullptr);
            // The box's blank top edge, away from its actions.
            at = box->mapToScene(QPointF(box->width() / 2, 4));
        }
        QTest::mouseClick(&window, Qt::LeftButton, {}, at.toPoint());
        settle();
        // One comparison covers both outcomes: a row with closes false fails if the dialog has
        // gone, and a row with closes true fails if it is still there.
        EXPECT_EQ(find(c.drawn) == nullptr, c.closes);
        EXPECT_EQ(shown.done(), c.closes);
        EXPECT_EQ(actions, 0);
        // Clears away a dialog that the click left open, so the next row starts with none. In the
        // rows where the click already closed it the host is empty by now, and closeTop() has to
        // accept that.
        navigation->dialogs().closeTop();
        settle();
        EXPECT_TRUE(shown.done());
    }
}

// The blocking error dialog offers the endpoint recovery over the process's
// endpoint store: a good code pasted from the clipboard closes the dialog and
// ends its episode as restored.
TEST_F(RootViewTest, TheErrorDialogOffersTheEndpointRecovery)
{
    // Set before the dialog is shown, because the test expects the dialog to offer
    // openTelegramAction.
    endpoints->telegram = QUrl(QStringLiteral("https://t.me/orlix_bot"));
    QStringList events;
    // Starts with the texts alone; the three callbacks added next write to one list, so the test
    // can tell which endings ran.
    ErrorDialogRequest request{"Connection to the server lost", "Check your internet connection", {}, {}, {}, {}};
    request.onClosed = [&events] { events << QStringLiteral("closed"); };
    request.onDismissRecovery = [&events] { events << QStringLiteral("dismissed"); };
    request.onRestored = [&events] { events << QStringLiteral("restored"); };
    test::Pending<void> shown(navigation->showErrorDialog(request));
    settle();
    // A frame lays the actions out where the click lands.
    (void)window.grabWindow();
    ASSERT_NE(find("dialog:ErrorDialogModel"), nullptr);
    // Showing the recovery resets the endpoint store before any other call on it. value(0) gives
    // an empty string for an empty list, so a missing call fails the check instead of reading out
    // of range.
    EXPECT_EQ(endpoints->calls.value(0), QStringLiteral("reset"));
    EXPECT_NE(find("openTelegramAction"), nullptr);
    auto *paste = find("pasteCodeAction");
    ASSERT_NE(paste, nullptr);

    // The code has to be on the clipboard before the click, since the click is what starts the
    // paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("GOOD-CODE"));
    QTest::mouseClick(&window, Qt::LeftButton, {}, paste->mapToScene(paste->boundingRect().center()).toPoint());
    // The import does not finish within the click itself. This waits for up to 20 settle() calls
    // and stops as soon as the dialog's task is done, so a stuck import ends in a failed check and
    // not in an endless loop.
    for (int i = 0; i < 20 && !shown.done(); ++i)
        settle();
    EXPECT_EQ(endpoints->importedCodes, QStringList{QStringLiteral("GOOD-CODE")});
    EXPECT_EQ(find("dialog:ErrorDialogModel"), nullptr);
    EXPECT_TRUE(shown.done());
    // Both endings have to be reported, but their order is left open; "dismissed" must stay out,
    // because a restore is not a dismissal.
    EXPECT_TRUE(events.contains(QStringLiteral("restored")));
    EXPECT_TRUE(events.contains(QStringLiteral("closed")));
    EXPECT_FALSE(events.contains(QStringLiteral("dismissed")));
}

// A plain error dialog has no recovery, whatever the endpoint store can do.
TEST_F(RootViewTest, APlainErrorDialogOffersNoRecovery)
{
    test::Pending<void> shown(navigation->showErrorDialog(ErrorDialogRequest{"Title", "Message", [] {}, {}, {}, {}}));
    settle();
    ASSERT_NE(find("dialog:ErrorDialogModel"), nullptr);
    EXPECT_EQ(find("pasteCodeAction"), nullptr);
    EXPECT_NE(find("errorOkAction"), nullptr);
    // The store is left entirely alone here, without even the reset that a dialog with recovery
    // makes.
    EXPECT_TRUE(endpoints->calls.isEmpty());
    navigation->dialogs().closeTop();
    settle();
    EXPECT_TRUE(shown.done());
}

// With the process's language service: nothing is shown until the stored
// language has loaded, and every text follows a change at once.
class RootViewLanguageTest : public RootViewTest {
protected:
    // The language service has to be registered before the base SetUp(), which builds and loads
    // the view. The locator is emptied first, so nothing registered earlier can be picked up.
    void SetUp() override
    {
        ServiceLocator::instance().reset();
        backend->storedLanguage = QStringLiteral("de");
        locale = std::make_shared<LocaleService>(test::ScriptedCatalogBackend::useCases(backend),
                                                 LocaleService::AfterChange{});
        ServiceLocator::instance().registerSingleton<LocaleService>(locale);
        RootViewTest::SetUp();
    }
    // The base goes first: it deletes the view while the language service is still registered, and
    // the locator is emptied after that.
    void TearDown() override
    {
        RootViewTest::TearDown();
        ServiceLocator::instance().reset();
    }

    std::shared_ptr<test::ScriptedCatalogBackend> backend = std::make_shared<test::ScriptedCatalogBackend>();
    std::shared_ptr<LocaleService> locale;
};

TEST_F(RootViewLanguageTest, ShowsThePagesOnceTheLanguageLoadedAndSwitchesEveryTextWithIt)
{
    // SetUp() created the service but did not run init(), so "de" is stored and not yet loaded,
    // and the view holds its pages back.
    EXPECT_EQ(find("pageStack"), nullptr);
    // Until then the window keeps showing the still splash.
    ASSERT_FALSE(stillSplash.isNull());
    EXPECT_TRUE(stillSplash->isVisible());
    // runSync() waits for the load itself; the view's reaction to it still needs settle().
    test::runSync(locale->init());
    settle();
    EXPECT_EQ(shownPage(), "page:/splash");
    EXPECT_TRUE(stillSplash.isNull());
    ASSERT_NE(texts->table(), nullptr);
    EXPECT_EQ(texts->table()->localeName(), "de");

    // A later change swaps the text table in place: the locale name goes from "de" to "fr" while
    // the page stays /splash.
    test::runSync(locale->changeLocalization(LanguageFlags::French));
    settle();
    EXPECT_EQ(texts->table()->localeName(), "fr");
    EXPECT_EQ(shownPage(), "page:/splash");
}

} // namespace
} // namespace orlix::app
