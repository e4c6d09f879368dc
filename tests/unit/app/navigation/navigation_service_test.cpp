/*
 * Exercises AppNavigationService without drawing anything: page moves through a real router, the
 * dialog host, error dialog episodes and snack bars. The view is simulated by two switches,
 * setViewAttached() and the snack bar host's attach(), and frames by a queue that runs when a test
 * says so. Dialog calls return tasks, which Pending holds so that a test can ask whether they are
 * done or failed. After opening or closing a dialog, tests call processEvents() before they look
 * at the result.
 */
#include "app/navigation/app_navigation_service.h"
#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/navigation/error_dialog_model.h"
#include "app/navigation/store_messages.h"
#include "app/router/router.h"
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>
#include <optional>

namespace orlix {
namespace {

using test::Pending;

// Frames happen when the test says so.
struct ManualFrames {
    // The context is held by a guarded pointer, so work whose context has died by the time of the
    // frame is dropped.
    QList<std::pair<QPointer<QObject>, std::function<void()>>> waiting;

    // The returned function keeps a pointer to this object, which therefore has to outlive every
    // service that was given it.
    AppNavigationService::FrameScheduler scheduler()
    {
        return [this](QObject *context, std::function<void()> work) { waiting.append({context, std::move(work)}); };
    }
    void frame()
    {
        // The queue is emptied before the work runs, so work scheduled during this frame waits for
        // the next one and the loop does not walk a list that is growing.
        const auto now = std::exchange(waiting, {});
        for (const auto &[context, work] : now)
            if (context)
                work();
    }
};

// Deferred deletes are requested separately, because processEvents() does not deliver them when no
// event loop is running.
void processEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class NavigationServiceTest : public ::testing::Test {
protected:
    // Starts from a complete shell: router set, view attached and snack bar host present. Tests of
    // the failure paths take one of these away again. The log and its buffer are cleared because
    // they are shared by the whole process.
    void SetUp() override
    {
        Log::resetForTesting();
        LogBuffer::instance().clear();
        navigation.setRouter(&router);
        navigation.setViewAttached(true);
        navigation.snackBars().attach(true);
    }
    void TearDown() override { Log::resetForTesting(); }

    // Dialogs are kept in opening order, so the last one is the top. Gives null when none is open,
    // which the repeat test uses to end its loop.
    DialogEntry *topDialog()
    {
        const auto open = navigation.dialogs().dialogs();
        return open.isEmpty() ? nullptr : qobject_cast<DialogEntry *>(open.last());
    }
    void closeTop()
    {
        navigation.dialogs().close(topDialog());
        processEvents();
    }
    // Without a value, shouldRepeat stays an empty function, which is a different case from one
    // that answers false. Every request made here counts its closing in the same closedCalls.
    ErrorDialogRequest request(std::optional<bool> repeat = std::nullopt)
    {
        ErrorDialogRequest made;
        made.title = QStringLiteral("No internet");
        made.message = QStringLiteral("Check your connection");
        made.onClosed = [this] { ++closedCalls; };
        if (repeat)
            made.shouldRepeat = [value = *repeat] { return value; };
        return made;
    }

    // Declared before the navigation, whose scheduler points into it, so that it is also destroyed
    // after it.
    ManualFrames frames;
    app::Router router{std::make_shared<app::ShellStores>()};
    AppNavigationService navigation{frames.scheduler()};
    int closedCalls = 0;
};

TEST_F(NavigationServiceTest, GoPushAndPopMoveTheRouter)
{
    navigation.go("/auth");
    int completed = 0;
    // The callback belongs to the pushed page and runs when that page is popped, not when it is
    // opened.
    navigation.push("/registration", {}, [&] { ++completed; });
    EXPECT_EQ(navigation.location(), "/registration");
    navigation.pop();
    EXPECT_EQ(navigation.location(), "/auth");
    EXPECT_EQ(completed, 1);
    // /auth is now the sole page, so this pop has nothing to return to and leaves the location as
    // it is.
    navigation.pop();
    EXPECT_EQ(navigation.location(), "/auth");
}

TEST_F(NavigationServiceTest, NavigatingWithoutARouterIsAProgrammingError)
{
    AppNavigationService early;
    EXPECT_THROW(early.go("/home"), std::logic_error);
}

// With a dialog over /registration, one pop() takes the dialog and leaves the page; it would need
// a second one to get back to /auth.
TEST_F(NavigationServiceTest, PopClosesTheOpenDialogBeforeAnyPage)
{
    navigation.go("/auth");
    navigation.push("/registration");
    Pending<void> dialog(navigation.showAlertDialog(
        [](QObject *context) { return new ConfirmationAlertDialogModel("t", "m", {}, context); }));
    processEvents();
    ASSERT_NE(topDialog(), nullptr);
    EXPECT_EQ(topDialog()->kind(), "ConfirmationAlertDialogModel");
    navigation.pop();
    processEvents();
    EXPECT_TRUE(dialog.done());
    EXPECT_EQ(navigation.location(), "/registration");
}

TEST_F(NavigationServiceTest, AGoDismissesTheDialogsOfThePagesItRemovesAndAPushKeepsThem)
{
    // A plain QObject is enough as a model here, since nothing draws it.
    Pending<void> dialog(navigation.showAlertDialog([](QObject *context) { return new QObject(context); }));
    navigation.push("/greeting");
    processEvents();
    EXPECT_EQ(navigation.dialogs().count(), 1);
    EXPECT_FALSE(dialog.done());
    navigation.go("/home");
    processEvents();
    EXPECT_EQ(navigation.dialogs().count(), 0);
    EXPECT_TRUE(dialog.done());
}

TEST_F(NavigationServiceTest, DialogsStackAndAMissingViewIsAnError)
{
    Pending<void> first(navigation.showAlertDialog([](QObject *context) { return new QObject(context); }));
    Pending<void> second(navigation.showAlertDialog([](QObject *context) { return new QObject(context); }));
    processEvents();
    EXPECT_EQ(navigation.dialogs().count(), 2);
    // From here on there is no view to show a dialog on, so the third call ends at once with an
    // error carried by its task, rather than waiting.
    navigation.setViewAttached(false);
    Pending<void> third(navigation.showAlertDialog([](QObject *context) { return new QObject(context); }));
    processEvents();
    ASSERT_TRUE(third.done());
    EXPECT_TRUE(third.failed());
}

// The second request is turned away, not queued: its task ends at once and its onClosed is not
// run. Both requests share closedCalls, so 0 while the first is up and 1 after closeTop() show
// that the one close came from the first.
TEST_F(NavigationServiceTest, ASecondErrorDialogWhileOneIsUpReturnsAtOnceWithoutClosing)
{
    Pending<void> first(navigation.showErrorDialog(request()));
    processEvents();
    EXPECT_TRUE(navigation.isErrorDialogShown());
    Pending<void> second(navigation.showErrorDialog(request()));
    processEvents();
    EXPECT_TRUE(second.done());
    EXPECT_EQ(closedCalls, 0);
    EXPECT_EQ(navigation.dialogs().count(), 1);
    auto *model = qobject_cast<ErrorDialogModel *>(topDialog()->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->title(), "No internet");
    closeTop();
    EXPECT_TRUE(first.done());
    EXPECT_EQ(closedCalls, 1);
    EXPECT_FALSE(navigation.isErrorDialogShown());
}

struct RepeatCase {
    const char *name;
    // Three cases: asked and true, asked and false, or no question given at all.
    std::optional<bool> shouldRepeat;
    bool locationChanges;
    int shownTimes;
};

class ErrorDialogRepeat : public NavigationServiceTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(ErrorDialogRepeat, ComesBackOverTheNewPageOnlyWhenAskedAndTheLocationChanged)
{
    const RepeatCase &param = GetParam();
    navigation.go("/splash");
    Pending<void> episode(navigation.showErrorDialog(request(param.shouldRepeat)));
    processEvents();
    int shown = 0;
    // In RepeatPageChanged, round 0 leaves by go("/auth"), the next frame brings the dialog back,
    // and round 1 closes it on an unchanged page, giving 2. In RepeatSamePage no dialog is up
    // after the frame, so the loop stops at 1. The limit of two rounds keeps a dialog that always
    // returns from looping forever; episode.done() then fails.
    for (int round = 0; round < 2 && topDialog(); ++round) {
        ++shown;
        if (param.locationChanges && round == 0) {
            navigation.go("/auth"); // the dialog goes with the page
            processEvents();
        } else {
            closeTop();
        }
        // The dialog is not allowed back before the frame, even in the case that repeats.
        EXPECT_EQ(navigation.dialogs().count(), 0);
        frames.frame();
        processEvents();
    }
    EXPECT_EQ(shown, param.shownTimes);
    EXPECT_TRUE(episode.done());
    EXPECT_EQ(closedCalls, 1);
    EXPECT_FALSE(navigation.isErrorDialogShown());
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorDialogRepeat,
                         ::testing::Values(RepeatCase{"RepeatSamePage", true, false, 1},
                                           RepeatCase{"RepeatPageChanged", true, true, 2},
                                           RepeatCase{"NoRepeatPageChanged", false, true, 1},
                                           RepeatCase{"NoRepeatSamePage", false, false, 1},
                                           RepeatCase{"AbsentPageChanged", std::nullopt, true, 1},
                                           RepeatCase{"AbsentSamePage", std::nullopt, false, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without a view the dialog cannot open, yet the episode has to end in full: a flag left set would
// make later error dialogs be turned away, and the caller still gets its one onClosed.
TEST_F(NavigationServiceTest, AFailingErrorDialogStillClearsItsFlagAndCallsOnClosed)
{
    navigation.setViewAttached(false);
    Pending<void> episode(navigation.showErrorDialog(request()));
    processEvents();
    ASSERT_TRUE(episode.done());
    EXPECT_TRUE(episode.failed());
    EXPECT_EQ(closedCalls, 1);
    EXPECT_FALSE(navigation.isErrorDialogShown());
}

TEST_F(NavigationServiceTest, SnackBarsWithoutAViewOnlyLogAndBeforeTheHostComeAfterTheFrame)
{
    QSignalSpy shown(&navigation.snackBars(), &SnackBarHost::showRequested);
    navigation.showSnackBar("now");
    EXPECT_EQ(shown.count(), 1);

    // The view is there but its snack bar host is not, so the message waits for one frame. The
    // host returns before frame() runs, and the message arrives with its type intact.
    navigation.snackBars().attach(false);
    navigation.showSnackBar("after the frame", SnackBarType::Success);
    EXPECT_EQ(shown.count(), 1);
    navigation.snackBars().attach(true);
    frames.frame();
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.last().at(0).toString(), "after the frame");
    EXPECT_EQ(shown.last().at(1).value<SnackBarType>(), SnackBarType::Success);

    // Only once: a host still missing after the frame drops it.
    navigation.snackBars().attach(false);
    navigation.showSnackBar("lost");
    frames.frame();
    EXPECT_EQ(shown.count(), 2);

    Log::setEnabled(true);
    // With no view at all the message is not even queued for a frame; the log line is the one
    // trace of it, which is why logging is switched on just before.
    navigation.setViewAttached(false);
    navigation.showSnackBar("no view");
    EXPECT_TRUE(frames.waiting.isEmpty());
    const auto lines = LogBuffer::instance().snapshot();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().message, QString::fromUtf8(AppNavigationService::kNoSnackBarContext));
}

// A dialog still open when every store has let the navigation go: the
// service and its dialogs go too, and the wait for the dialog ends with them
// (it frees what it holds) instead of keeping them all alive.
TEST(StoreMessagesDialogs, ADialogLeftOpenDoesNotKeepTheNavigationAlive)
{
    ManualFrames frames;
    auto navigation = std::make_shared<AppNavigationService>(frames.scheduler());
    navigation->setViewAttached(true);
    const std::weak_ptr<AppNavigationService> service = navigation;
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> heldByTheWait = held;
    // Declared outside the block, so it outlives the service; the wait cannot have ended merely
    // because its context died.
    QObject context;
    {
        // The navigation is moved in, so once this object leaves the block the test itself holds
        // just a weak pointer to the service.
        const StoreMessages messages(std::move(navigation), nullptr);
        messages.showNotice(&context, QStringLiteral("Title"), QStringLiteral("Text"), [held] { ++*held; });
        // Drops the test's own reference; from now on the value lives through the copy inside the
        // notice's callback, so its expiry shows that the callback was freed.
        held.reset();
        processEvents();
        ASSERT_EQ(service.lock()->dialogs().count(), 1);
    }
    processEvents();
    EXPECT_TRUE(service.expired());
    EXPECT_TRUE(heldByTheWait.expired());
}

} // namespace
} // namespace orlix
