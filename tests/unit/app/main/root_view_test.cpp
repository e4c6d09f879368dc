#include "app/di/app_use_cases.h"
#include "app/logic/navigation/app_navigation_service.h"
#include "app/logic/navigation/notice_dialog_models.h"
#include "app/logic/navigation/view_text_lookup.h"
#include "app/logic/services/locale/locale_service.h"
#include "app/logic/services/vpn/confirmation_alert_dialog_model.h"
#include "app/main/root_view.h"
#include "app/router/router.h"
#include "platform/api/window_control.h"
#include "shared/di/service_locator.h"
#include "support/run_sync.h"
#include "ui/kit_view.h"
#include "unit/app/logic/catalog/scripted_catalog_backend.h"
#include "unit/app/logic/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace orlix::app {
namespace {

class FakeWindowControl final : public platform::WindowControl {
public:
    void setPreventClose(bool) override {}
    void setCloseHandler(std::function<void()> handler) override { onClose = std::move(handler); }
    void setVisibilityHandler(std::function<void(platform::WindowVisibility)> handler) override
    {
        onVisibility = std::move(handler);
    }
    platform::WindowVisibility visibility() const override { return platform::WindowVisibility::shown; }
    void setTrayShown(bool) override {}
    void show() override {}
    void hide() override { ++hides; }
    void destroy() override {}

    std::function<void()> onClose;
    std::function<void(platform::WindowVisibility)> onVisibility;
    int hides = 0;
};

class RootViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(890, 625);
        window.show();
        RootViewContext context{&router, navigation, texts, windowControl, nullptr};
        view = new RootView(window, context);
        ASSERT_EQ(view->load(), QString());
        settle();
    }
    void TearDown() override
    {
        delete view;
        settle();
        EXPECT_EQ(warnings.warnings(), QStringList());
    }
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
        if (!item || item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findIn(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *find(const QString &name) const { return findIn(qobject_cast<QQuickItem *>(view->rootItem()), name); }
    QString shownPage() const
    {
        auto *stack = find("pageStack");
        auto *page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        return page ? page->objectName() : QString();
    }

    test::WarningRecorder warnings;
    QQuickWindow window;
    Router router{std::make_shared<ShellStores>()};
    std::shared_ptr<AppNavigationService> navigation = [this] {
        auto made = std::make_shared<AppNavigationService>();
        made->setRouter(&router);
        return made;
    }();
    std::shared_ptr<ViewTextLookup> texts = std::make_shared<ViewTextLookup>();
    std::shared_ptr<FakeWindowControl> windowControl = std::make_shared<FakeWindowControl>();
    RootView *view = nullptr;
};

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
    router.go("/nowhere");
    settle();
    EXPECT_EQ(shownPage(), "page:/nowhere");
}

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
    ASSERT_TRUE(windowControl->onClose);
    windowControl->onClose();
    EXPECT_EQ(windowControl->hides, 1);
}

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
        EXPECT_NE(drawn->property("item").value<QQuickItem *>(), nullptr) << name << " has nothing drawn";
    }
    auto entries = navigation->dialogs().dialogs();
    for (QObject *entry : entries)
        navigation->dialogs().close(entry);
    settle();
    EXPECT_EQ(find("dialog:NoticeDialogModel"), nullptr);
    EXPECT_TRUE(notice.done());
    EXPECT_TRUE(registration.done());
}

// With the process's language service: nothing is shown until the stored
// language has loaded, and every text follows a change at once.
class RootViewLanguageTest : public RootViewTest {
protected:
    void SetUp() override
    {
        ServiceLocator::instance().reset();
        backend->storedLanguage = QStringLiteral("de");
        locale = std::make_shared<LocaleService>(test::ScriptedCatalogBackend::useCases(backend),
                                                 LocaleService::AfterChange{});
        ServiceLocator::instance().registerSingleton<LocaleService>(locale);
        RootViewTest::SetUp();
    }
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
    EXPECT_EQ(find("pageStack"), nullptr);
    test::runSync(locale->init());
    settle();
    EXPECT_EQ(shownPage(), "page:/splash");
    ASSERT_NE(texts->table(), nullptr);
    EXPECT_EQ(texts->table()->localeName(), "de");

    test::runSync(locale->changeLocalization(LanguageFlags::French));
    settle();
    EXPECT_EQ(texts->table()->localeName(), "fr");
    EXPECT_EQ(shownPage(), "page:/splash");
}

} // namespace
} // namespace orlix::app
