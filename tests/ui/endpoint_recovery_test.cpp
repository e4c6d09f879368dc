/*
 * Drives EndpointRecoveryController against a fake store, with lambdas over the fixture's fields
 * in place of the clipboard and the link launcher. A pasted code goes from the clipboard lambda to
 * the store's import, and the outcome shows as close and restored events or as an error key. The
 * lambdas read the fields when they are called, so a test may change them after the controller is
 * made. Tests that look at a running import set holdImport before they paste and call release to
 * let it end.
 */
#include "fake_endpoint_store.h"

#include "support/run_sync.h"

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

class EndpointRecovery : public ::testing::Test {
protected:
    FakeEndpointStore store;
    QString clipboard = QStringLiteral("GOOD-CODE");
    bool clipboardFails = false;
    bool launcherWorks = true;
    QList<QUrl> opened;
    // The controller's signals in the order they came, so a test can check the order as well as
    // the number.
    QStringList events;

    // The lambdas and connections hold the fixture's address, so the controller must not outlive
    // the test; each test keeps it in a local.
    std::unique_ptr<kit::EndpointRecoveryController> makeController()
    {
        auto controller = std::make_unique<kit::EndpointRecoveryController>(
            store,
            [this] {
                if (clipboardFails)
                    throw kit::PlatformFailure("clipboard unavailable");
                return clipboard;
            },
            [this](const QUrl &url) {
                opened << url;
                return launcherWorks;
            });
        QObject::connect(controller.get(), &kit::EndpointRecoveryController::closeRequested,
                         [this] { events << QStringLiteral("close"); });
        QObject::connect(controller.get(), &kit::EndpointRecoveryController::restored,
                         [this] { events << QStringLiteral("restored"); });
        return controller;
    }
};

TEST_F(EndpointRecovery, ItResetsTheStoresErrorsWhenMade)
{
    // Both flags are set before the controller exists, so the empty key below shows that an
    // earlier failure is not carried into a new dialog.
    store.setFailedFlags(true, true);
    auto controller = makeController();
    EXPECT_EQ(store.calls.value(0), QStringLiteral("reset"));
    EXPECT_EQ(controller->errorKey(), QString());
}

TEST_F(EndpointRecovery, AGoodCodeClosesTheDialogThenRestores)
{
    auto controller = makeController();
    runSync(controller->pasteCodeAsync());
    // Comparing whole lists asks for one close and one restored, in that order.
    EXPECT_EQ(events, (QStringList{QStringLiteral("close"), QStringLiteral("restored")}));
    EXPECT_EQ(store.importedCodes, QStringList{QStringLiteral("GOOD-CODE")});
    EXPECT_TRUE(store.calls.contains(QStringLiteral("clearError")));
}

TEST_F(EndpointRecovery, FailuresNameTheirTextAndKeepTheDialogOpen)
{
    const struct {
        const char *name;
        QString clipboard;
        bool clipboardFails;
        bool connectionWorks;
        bool platformFailure;
        const char *errorKey;
    } cases[] = {
        {"invalid code", QStringLiteral("WRONG"), false, true, false, "endpointInvalidCode"},
        {"connection fails", QStringLiteral("GOOD-CODE"), false, false, false, "errorNetworkConnectionMessage"},
        {"clipboard unreadable", QString(), true, true, false, "endpointInvalidCode"},
        {"import platform failure", QStringLiteral("GOOD-CODE"), false, true, true, "endpointInvalidCode"},
        {"empty clipboard", QString(), false, true, false, "endpointInvalidCode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store, so what the last row left is cleared. The controller is new
        // for each row and starts without an error.
        store.importedCodes.clear();
        clipboard = c.clipboard;
        clipboardFails = c.clipboardFails;
        store.connectionWorks = c.connectionWorks;
        store.throwPlatformFailure = c.platformFailure;
        events.clear();
        auto controller = makeController();
        runSync(controller->pasteCodeAsync());
        EXPECT_TRUE(events.isEmpty());
        EXPECT_EQ(controller->errorKey(), QString::fromLatin1(c.errorKey));
        EXPECT_FALSE(controller->busy());
        // Only a clipboard that cannot be read stops before the import. An empty one is still
        // handed to the store, which records the empty code.
        EXPECT_EQ(store.importedCodes.isEmpty(), c.clipboardFails);
    }
}

TEST_F(EndpointRecovery, BothRecoveryActionsWaitWhileAnImportRuns)
{
    store.holdImport = true;
    // A link is configured so that only the running import can be what keeps openTelegram from
    // opening it.
    store.telegram = QUrl(QStringLiteral("https://t.me/bot"));
    auto controller = makeController();
    // Starts the import without waiting for it; the pass of events that follows takes it to the
    // point where the store holds it.
    controller->pasteCode();
    processEvents();
    EXPECT_TRUE(controller->busy());
    controller->pasteCode();
    controller->openTelegram();
    EXPECT_EQ(store.importedCodes.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
    store.release();
    // At most ten passes, so a controller that stays busy fails the next check instead of hanging
    // the run.
    for (int i = 0; i < 10 && controller->busy(); ++i)
        processEvents();
    EXPECT_FALSE(controller->busy());
    EXPECT_EQ(events, (QStringList{QStringLiteral("close"), QStringLiteral("restored")}));
}

TEST_F(EndpointRecovery, ClosingDuringAnImportDropsTheResult)
{
    store.holdImport = true;
    auto controller = makeController();
    controller->pasteCode();
    processEvents();
    // Must come before release, so that the result arrives when the dialog is already gone;
    // neither signal may follow then.
    controller->dismiss();
    store.release();
    for (int i = 0; i < 10 && store.isImporting(); ++i)
        processEvents();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(EndpointRecovery, TheControllerMayGoWhileAnImportRuns)
{
    store.holdImport = true;
    auto controller = makeController();
    controller->pasteCode();
    processEvents();
    // The store outlives the controller and still finishes the import, so the result must not
    // reach the destroyed object. The loop below asks the store, as there is no controller left to
    // ask.
    controller.reset();
    store.release();
    for (int i = 0; i < 10 && store.isImporting(); ++i)
        processEvents();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(EndpointRecovery, TheMessengerLinkOpensOnlyWhenConfiguredAndSafe)
{
    auto controller = makeController();
    EXPECT_FALSE(controller->hasTelegram());
    controller->openTelegram();
    EXPECT_EQ(controller->errorKey(), QStringLiteral("endpointTelegramError"));

    store.telegram = QUrl(QStringLiteral("tg://resolve?domain=bot"));
    controller->openTelegram();
    // A link that opens also clears the error left by the call before it.
    EXPECT_EQ(opened, QList<QUrl>{*store.telegram});
    EXPECT_EQ(controller->errorKey(), QString());

    launcherWorks = false;
    controller->openTelegram();
    EXPECT_EQ(controller->errorKey(), QStringLiteral("endpointTelegramError"));

    launcherWorks = true;
    // With the launcher working and the list cleared, an empty list afterwards shows that the file
    // scheme was refused before the launcher was called.
    opened.clear();
    store.telegram = QUrl(QStringLiteral("file:///etc/passwd"));
    controller->openTelegram();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(controller->errorKey(), QStringLiteral("endpointTelegramError"));
}

TEST_F(EndpointRecovery, TheStoresFlagsSupplyTheTextUnlessALocalErrorIsSet)
{
    auto controller = makeController();
    // Set after the controller is made, because making it resets the store's errors. The first
    // flag gives the text for a bad code, the second the one for the network.
    store.setFailedFlags(true, false);
    EXPECT_EQ(controller->errorKey(), QStringLiteral("endpointInvalidCode"));
    store.setFailedFlags(false, true);
    EXPECT_EQ(controller->errorKey(), QStringLiteral("errorNetworkConnectionMessage"));
}

} // namespace
} // namespace orlix::test
