// The sessions' order, whether all others can be signed out, the
// confirmations, and deletions that finish while a reload runs.
#include "unit/app/account_area/account_area_fixture.h"

#include "app/account/device_sessions_store.h"
#include "app/navigation/confirmation_alert_dialog_model.h"
#include "app/services/device_sessions/device_sessions_service.h"

namespace orlix {
namespace {

using test::runSync;

// Sets just the fields that the order and the deletions depend on; the rest keep their defaults.
DeviceSessionModel session(qint64 id, const QString &lastSeenAt, bool isCurrent = false)
{
    DeviceSessionModel model;
    model.id = id;
    model.lastSeenAt = lastSeenAt;
    model.isCurrent = isCurrent;
    return model;
}

QList<qint64> idsOf(const QList<DeviceSessionModel> &sessions)
{
    QList<qint64> ids;
    for (const DeviceSessionModel &model : sessions)
        ids << model.id;
    return ids;
}

// Sorted, these become 2, 3, 1: session 2 leads because it is the current one, although it was
// seen earliest, then 12:00 comes before 10:00. The sorted order differs from the given one, so a
// test can tell that sorting took place.
const QList<DeviceSessionModel> kThree{session(1, QStringLiteral("2024-04-10T10:00:00Z")),
                                       session(2, QStringLiteral("2024-04-10T09:00:00Z"), true),
                                       session(3, QStringLiteral("2024-04-10T12:00:00Z"))};

class DeviceSessionsTest : public test::AccountAreaFixture {
protected:
    // The store loads its list while it is being constructed, so the answer must be in place
    // before that and is given at once. It is removed afterwards, so later loads are held until
    // the test replies. Each call also replaces the service, which gives a test that loops a new
    // pair every time.
    std::unique_ptr<DeviceSessionsStore> makeStore(QList<DeviceSessionModel> first = kThree)
    {
        repository->sessions.answer = [first](int) -> RemoteResult<QList<DeviceSessionModel>> { return first; };
        service = std::make_shared<DeviceSessionsService>(DeviceSessionsService::Dependencies{useCases, requests});
        auto store =
            std::make_unique<DeviceSessionsStore>(DeviceSessionsStore::Dependencies{service, navigation, texts});
        repository->sessions.answer = nullptr;
        return store;
    }

    // Kept beside the store so that a test can call the service directly, for example to end the
    // other sessions without a dialog.
    std::shared_ptr<DeviceSessionsService> service;
};

TEST(DeviceSessionsOrder, CurrentFirstThenLatestSeenThenUnreadableTimes)
{
    struct Case {
        const char *name;
        QList<DeviceSessionModel> sessions;
        QList<qint64> order;
    };
    // Times are compared as moments and not as text. In the case without a zone, 11:00+02:00 is
    // 09:00 UTC, so the plain 10:00, read as UTC, is later and comes first. Among unreadable times
    // the current session still leads, and the others keep the order they came in.
    const QList<Case> cases{
        {"current at 09:00, others at 10:00 and 12:00", kThree, {2, 3, 1}},
        {"an empty time goes last",
         {session(1, QString()), session(2, QStringLiteral("2024-01-01T00:00:00Z")),
          session(3, QStringLiteral("2024-04-10T12:00:00+02:00"))},
         {3, 2, 1}},
        {"unreadable times keep their order",
         {session(1, QStringLiteral("yesterday")), session(2, QString()), session(3, QStringLiteral("x"), true)},
         {3, 1, 2}},
        {"a time without a zone is UTC",
         {session(1, QStringLiteral("2024-04-10T11:00:00+02:00")), session(2, QStringLiteral("2024-04-10T10:00:00"))},
         {2, 1}},
        {"no sessions", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(DeviceSessionsService::sorted(c.sessions)), c.order) << c.name;
}

TEST_F(DeviceSessionsTest, SigningOutAllOthersNeedsAnotherSessionAndNothingRunning)
{
    auto store = makeStore();
    EXPECT_EQ(idsOf(store->sessions().value()), (QList<qint64>{2, 3, 1}));
    EXPECT_TRUE(store->canDeleteOthers());

    // No answer is set, so the deletion starts and then stays held, which lets the test look at
    // the state in between.
    auto deleting = store->deleteSession(3);
    EXPECT_TRUE(store->isDeleting(3));
    EXPECT_FALSE(store->canDeleteOthers()) << "while one deletion runs";
    // With a deletion running, the request ends without opening a dialog. If one opened, this
    // would wait for an answer that nobody gives.
    runSync(store->confirmDeleteOtherSessions());
    EXPECT_EQ(openDialogs(), 0);
    runSync(store->confirmDelete(3));
    EXPECT_EQ(openDialogs(), 0) << "no second confirmation for a session being removed";
    repository->deleteSession.reply(true);
    runSync(std::move(deleting));
    // The session leaves the list as soon as the deletion succeeds; no reload was asked for or
    // answered.
    EXPECT_EQ(idsOf(store->sessions().value()), (QList<qint64>{2, 1}));
    EXPECT_TRUE(store->canDeleteOthers());

    auto reloading = store->load();
    EXPECT_FALSE(store->canDeleteOthers()) << "while loading";
    // Once this reply is in, nothing is running any more, so the refusal below can come only from
    // the lack of another session.
    repository->sessions.reply(QList<DeviceSessionModel>{session(2, QString(), true)});
    runSync(std::move(reloading));
    EXPECT_FALSE(store->canDeleteOthers()) << "only the current session";
    runSync(store->confirmDeleteOtherSessions());
    EXPECT_EQ(openDialogs(), 0);
}

TEST_F(DeviceSessionsTest, OneDeviceIsRemovedOnlyAfterItsConfirmation)
{
    auto store = makeStore();
    // The task is kept and not waited for, because it finishes only after the dialog has been
    // answered. Waiting here would block the answer.
    auto cancelled = store->confirmDelete(1);
    ASSERT_EQ(openDialogs(), 1);
    auto *dialog = qobject_cast<ConfirmationAlertDialogModel *>(topDialogModel());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Remove?"));
    EXPECT_EQ(dialog->message(),
              QStringLiteral("To reconnect the removed device, you will need to sign in on it again."));
    answerTopDialog(false);
    runSync(std::move(cancelled));
    // Cancelling must not reach the repository at all, and each call would have left its argument
    // here.
    EXPECT_TRUE(repository->deleteSession.arguments.isEmpty());

    repository->deleteSession.answer = [](int) -> RemoteResult<bool> { return true; };
    auto confirmed = store->confirmDelete(1);
    answerTopDialog(true);
    runSync(std::move(confirmed));
    EXPECT_EQ(openDialogs(), 0);
    // One entry, from the confirmed request; the cancelled one added none.
    EXPECT_EQ(repository->deleteSession.arguments, QStringList{QStringLiteral("1")});
    EXPECT_EQ(idsOf(store->sessions().value()), (QList<qint64>{2, 3}));

    // A refused deletion keeps the session.
    repository->deleteSession.answer = [](int) -> RemoteResult<bool> {
        return std::unexpected(RemoteException(RemoteExceptionKind::serverUndefined, 500));
    };
    // Calling deleteSession skips the confirmation. The error comes back as a value, so the list
    // stays at 2 and 3, and the mark on session 3 is taken away again.
    runSync(store->deleteSession(3));
    EXPECT_EQ(idsOf(store->sessions().value()), (QList<qint64>{2, 3}));
    EXPECT_FALSE(store->isDeleting(3));
}

TEST_F(DeviceSessionsTest, AllOthersAreSignedOutAfterTheirConfirmation)
{
    auto store = makeStore();
    repository->deleteOthers.answer = [](int) -> RemoteResult<bool> { return true; };
    auto confirming = store->confirmDeleteOtherSessions();
    auto *dialog = qobject_cast<ConfirmationAlertDialogModel *>(topDialogModel());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Sign out on other devices?"));
    EXPECT_EQ(dialog->message(), QStringLiteral("You will need to sign in again on all other devices."));
    answerTopDialog(true);
    runSync(std::move(confirming));
    // Only the current session is left, again without a reload.
    EXPECT_EQ(idsOf(store->sessions().value()), QList<qint64>{2});
    EXPECT_FALSE(store->isDeletingOthers());
}

TEST_F(DeviceSessionsTest, DeletionsThatFinishDuringAReloadDropTheReloadsReply)
{
    for (const bool allOthers : {true, false}) {
        SCOPED_TRACE(allOthers ? "all others" : "one session");
        auto store = makeStore();
        // The reload is held in the repository while the deletion below starts and finishes, which
        // is the overlap under test.
        auto reloading = store->load();
        EXPECT_TRUE(store->isLoading());
        // Ending all others goes straight to the service, as the store's way would open a dialog
        // first.
        auto deleting = allOthers ? service->deleteOtherSessions() : store->deleteSession(3);
        if (allOthers)
            repository->deleteOthers.reply(true);
        else
            repository->deleteSession.reply(true);
        runSync(std::move(deleting));
        const QList<qint64> kept = allOthers ? QList<qint64>{2} : QList<qint64>{2, 1};
        EXPECT_EQ(idsOf(store->sessions().value()), kept);
        // The finished deletion has made the reload worthless, so its progress ends here, before
        // the reply has arrived.
        EXPECT_FALSE(store->isLoading());
        // The reply was written before the deletion: it still holds the ended sessions.
        repository->sessions.reply(kThree);
        // The reload's task still has to run to its end. Taking over its reply would bring back
        // session 3, or both 1 and 3.
        runSync(std::move(reloading));
        EXPECT_EQ(idsOf(store->sessions().value()), kept);
        EXPECT_FALSE(store->isLoading());
        // After a single deletion session 1 is still there to be signed out; after the other kind
        // only the current one remains.
        EXPECT_EQ(store->canDeleteOthers(), !allOthers);
    }
}

TEST_F(DeviceSessionsTest, AFailedOrThrowingLoadKeepsTheListAndEndsItsProgress)
{
    auto store = makeStore();
    repository->sessions.answer = [](int) -> RemoteResult<QList<DeviceSessionModel>> {
        return std::unexpected(RemoteException(RemoteExceptionKind::serverUndefined, 500));
    };
    // A failure that arrives as a value is not passed on as an exception: the list is kept and the
    // progress ends.
    runSync(store->load());
    EXPECT_EQ(idsOf(store->sessions().value()), (QList<qint64>{2, 3, 1}));
    EXPECT_FALSE(store->isLoading());
    repository->sessions.answer = [](int) -> RemoteResult<QList<DeviceSessionModel>> {
        throw std::runtime_error("broken reply");
    };
    // An exception does reach the caller, but the progress must be cleared on that way out as
    // well, or the store would look busy from then on.
    EXPECT_THROW(runSync(store->load()), std::runtime_error);
    EXPECT_FALSE(store->isLoading());
    repository->deleteOthers.answer = [](int) -> RemoteResult<bool> { throw std::runtime_error("broken reply"); };
    EXPECT_THROW(runSync(service->deleteOtherSessions()), std::runtime_error);
    EXPECT_FALSE(store->isDeletingOthers());
    // This holds only if both the loading and the deleting marks are cleared and the other
    // sessions are still listed.
    EXPECT_TRUE(store->canDeleteOthers());
}

} // namespace
} // namespace orlix
