/*
 * Pins down the application events and the bus that carries them. The value tests compare the
 * text, enum positions, equality and hashes of events holding an auth, vpn or http case. The bus
 * tests follow an event from emit through the event loop to listeners tied to a QObject context.
 * Since emit only queues, a test runs test::processEvents before it looks at what arrived. Whether
 * a subscribe, disconnect or destroy falls before emit, or between emit and delivery, decides what
 * a listener gets.
 */
#include "shared/events/app_event.h"
#include "shared/events/app_event_bus.h"

#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload has to be in the global
// namespace, where QString lives. A failed check then shows the quoted text.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orlix {

// Kept in orlix and out of the unnamed namespace below, because argument-dependent lookup for
// AppEvent would not find it in there.
static void PrintTo(const AppEvent &event, std::ostream *out)
{
    *out << event.toString().toStdString();
}

namespace {

VpnAppEvent vpn(VpnEventType type)
{
    // Only the type is set. The other fields keep their defaults, which the text form shows as
    // null, or as false for failed.
    VpnAppEvent event;
    event.type = type;
    return event;
}

TEST(AppEventTest, TextForms)
{
    // Each field gets a value, with different texts for the string fields, so a field that is left
    // out or printed under another label changes the result.
    VpnAppEvent full;
    full.type = VpnEventType::stageFinished;
    full.attemptId = 3;
    full.serverId = 42;
    full.autoServer = false;
    full.status = QStringLiteral("connected");
    full.durationMs = 1500;
    full.stage = QStringLiteral("network_start");
    full.result = QStringLiteral("failed");
    full.errorType = QStringLiteral("RemoteException");
    full.errorKind = QStringLiteral("timeout");
    full.stack = QStringLiteral("src/data/remote/client.cpp:10:4");
    full.httpStatus = 503;
    full.backendNotified = true;
    full.reconnect = false;
    full.failed = true;

    const struct {
        AppEvent event;
        const char *expected;
    } cases[] = {
        {AuthAppEvent{AuthEventType::logoutFinished}, "AppEvent.auth(type: AuthEventType.logoutFinished)"},
        {vpn(VpnEventType::connectStarted),
         "AppEvent.vpn(type: VpnEventType.connectStarted, attemptId: null, serverId: null, auto: null, "
         "status: null, durationMs: null, stage: null, result: null, errorType: null, errorKind: null, "
         "stack: null, httpStatus: null, backendNotified: null, reconnect: null, failed: false)"},
        {full, "AppEvent.vpn(type: VpnEventType.stageFinished, attemptId: 3, serverId: 42, auto: false, "
               "status: connected, durationMs: 1500, stage: network_start, result: failed, errorType: RemoteException, "
               "errorKind: timeout, stack: src/data/remote/client.cpp:10:4, httpStatus: 503, backendNotified: true, "
               "reconnect: false, failed: true)"},
        {HttpAppEvent{QStringLiteral("GET /api/system/status"), 120, 200, std::nullopt},
         "AppEvent.http(name: GET /api/system/status, durationMs: 120, status: 200, error: null)"},
        {HttpAppEvent{QStringLiteral("GET [vpn_config]"), 5000, std::nullopt, QStringLiteral("timeout")},
         "AppEvent.http(name: GET [vpn_config], durationMs: 5000, status: null, error: timeout)"},
    };
    for (const auto &c : cases) {
        // The expected text doubles as the trace, so a failure names the case it belongs to.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.event.toString(), QString::fromUtf8(c.expected));
    }
}

// Client diagnostics map the values by position, so both order and names are fixed.
TEST(AppEventTest, EnumPositionsAndNames)
{
    const QStringList auth = {QStringLiteral("loginStarted"),    QStringLiteral("login"),
                              QStringLiteral("loginFailed"),     QStringLiteral("logoutStarted"),
                              QStringLiteral("logoutSucceeded"), QStringLiteral("logoutFailed"),
                              QStringLiteral("logoutFinished")};
    // Casting the index to the enum ties each name to its number: position 2 must read
    // AuthEventType.loginFailed. Reordering the enum or inserting a value in the middle makes a
    // name mismatch here.
    for (int i = 0; i < auth.size(); ++i)
        EXPECT_EQ(toString(static_cast<AuthEventType>(i)), QStringLiteral("AuthEventType.") + auth[i]);
    const QStringList vpnTypes = {QStringLiteral("connectStarted"),    QStringLiteral("connectFinished"),
                                  QStringLiteral("stageStarted"),      QStringLiteral("stageFinished"),
                                  QStringLiteral("disconnectStarted"), QStringLiteral("disconnectFinished"),
                                  QStringLiteral("disconnected"),      QStringLiteral("connectionFault")};
    for (int i = 0; i < vpnTypes.size(); ++i)
        EXPECT_EQ(toString(static_cast<VpnEventType>(i)), QStringLiteral("VpnEventType.") + vpnTypes[i]);

    // The last positions are also fixed as plain numbers: seven auth names end at 6 and eight vpn
    // names at 7.
    EXPECT_EQ(static_cast<int>(AuthEventType::logoutFinished), 6);
    EXPECT_EQ(static_cast<int>(VpnEventType::connectionFault), 7);
}

TEST(AppEventTest, EqualityAndHash)
{
    // Takes an optional so that an absent attempt and attempt 0 can be compared; the two must stay
    // different.
    auto withAttempt = [](std::optional<qint64> attempt) {
        VpnAppEvent event = vpn(VpnEventType::connectStarted);
        event.attemptId = attempt;
        return event;
    };
    // This event and the next hold the same text "x" in neighbouring fields. They must differ in
    // equality and in hash, so the hash has to depend on which field holds the text.
    VpnAppEvent errorTypeX = vpn(VpnEventType::stageFinished);
    errorTypeX.errorType = QStringLiteral("x");
    VpnAppEvent errorKindX = vpn(VpnEventType::stageFinished);
    errorKindX.errorKind = QStringLiteral("x");
    VpnAppEvent emptyStatus = vpn(VpnEventType::connectFinished);
    // Assigning a null QString still fills the optional, so this status is present but empty,
    // unlike one that was never set.
    emptyStatus.status = QString();
    VpnAppEvent failed = vpn(VpnEventType::connectFinished);
    failed.failed = true;
    VpnAppEvent autoFalse = vpn(VpnEventType::connectStarted);
    autoFalse.autoServer = false;
    const HttpAppEvent withStatus{QStringLiteral("POST /api/network/start"), 80, 200, std::nullopt};
    const HttpAppEvent withoutStatus{QStringLiteral("POST /api/network/start"), 80, std::nullopt, std::nullopt};

    const struct {
        const char *what;
        AppEvent a;
        AppEvent b;
        bool equal;
    } cases[] = {
        {"two bare vpn events of one type", vpn(VpnEventType::connectStarted), vpn(VpnEventType::connectStarted), true},
        {"vpn types differ", vpn(VpnEventType::connectStarted), vpn(VpnEventType::connectFinished), false},
        {"attempt absent vs 0", withAttempt(std::nullopt), withAttempt(0), false},
        {"attempt 1 vs 1", withAttempt(1), withAttempt(1), true},
        {"attempt 1 vs 2", withAttempt(1), withAttempt(2), false},
        {"auto absent vs false", vpn(VpnEventType::connectStarted), autoFalse, false},
        {"status absent vs empty", vpn(VpnEventType::connectFinished), emptyStatus, false},
        {"failed false vs true", vpn(VpnEventType::connectFinished), failed, false},
        {"same text in another field", errorTypeX, errorKindX, false},
        {"http with and without status", withStatus, withoutStatus, false},
        {"http the same", withStatus, withStatus, true},
        {"auth the same", AuthAppEvent{AuthEventType::login}, AuthAppEvent{AuthEventType::login}, true},
        {"auth types differ", AuthAppEvent{AuthEventType::login}, AuthAppEvent{AuthEventType::loginFailed}, false},
        {"cases differ at position 0", AuthAppEvent{AuthEventType::loginStarted}, vpn(VpnEventType::connectStarted),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both operators are checked, so that they stay exact opposites for each pair.
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        if (c.equal) {
            // Equal events must hash alike, or QSet would miss an entry it holds. The second check
            // covers a seed other than the default.
            EXPECT_EQ(qHash(c.a), qHash(c.b));
            EXPECT_EQ(qHash(c.a, 77), qHash(c.b, 77));
        } else {
            // Unequal values may share a hash in general, so this is stricter than QSet needs. It
            // is expected of the pairs listed above, and a new pair has to meet it too.
            EXPECT_NE(qHash(c.a), qHash(c.b));
        }
    }

    // Many events in the table repeat, and the set keeps one of each. Lookup uses freshly built or
    // separate values, so it works by hash and equality and not by identity.
    QSet<AppEvent> set;
    for (const auto &c : cases) {
        set.insert(c.a);
        set.insert(c.b);
    }
    EXPECT_TRUE(set.contains(vpn(VpnEventType::connectStarted)));
    EXPECT_TRUE(set.contains(AppEvent(withoutStatus)));
    // No case above uses connectionFault, so the set must not report it.
    EXPECT_FALSE(set.contains(AppEvent(vpn(VpnEventType::connectionFault))));
}

class AppEventBusTest : public ::testing::Test {
protected:
    using Received = std::vector<AppEvent>;

    void listen(QObject *context, Received *into)
    {
        // The callback keeps the raw pointer, so the vector has to outlive the last delivery to
        // this context.
        bus_.listen(context, [into](const AppEvent &event) { into->push_back(event); });
    }

    AppEventBus bus_;
    QObject context_;
};

TEST_F(AppEventBusTest, DeliversLaterNeverInsideEmit)
{
    Received received;
    listen(&context_, &received);

    bus_.emit(AuthAppEvent{AuthEventType::loginStarted});
    // Still empty right after emit: a listener never runs inside the caller's own stack frame.
    EXPECT_TRUE(received.empty());

    test::processEvents();
    EXPECT_EQ(received, Received{AppEvent(AuthAppEvent{AuthEventType::loginStarted})});
}

TEST_F(AppEventBusTest, EveryListenerGetsEveryEventInOrder)
{
    Received first;
    Received second;
    QObject otherContext;
    listen(&context_, &first);
    listen(&otherContext, &second);

    // The three kinds of event are mixed to show that order holds across kinds and not just within
    // one.
    const Received sent = {AuthAppEvent{AuthEventType::logoutStarted}, vpn(VpnEventType::disconnectStarted),
                           HttpAppEvent{QStringLiteral("POST /api/network/stop"), 40, 204, std::nullopt},
                           vpn(VpnEventType::disconnectFinished), AuthAppEvent{AuthEventType::logoutFinished}};
    for (const auto &event : sent)
        bus_.emit(event);
    // All five events are queued by now, and a single run of the loop delivers them to both
    // listeners.
    test::processEvents();

    EXPECT_EQ(first, sent);
    EXPECT_EQ(second, sent);
}

TEST_F(AppEventBusTest, NothingIsReplayedToALateListener)
{
    // Emitted while nobody listens: lost.
    bus_.emit(vpn(VpnEventType::connectStarted));
    // Running the loop here gets the first event out of the way before there is a listener, so the
    // next step tests only the event still in flight.
    test::processEvents();

    Received received;
    // Emitted before the subscription, but not yet delivered anywhere.
    bus_.emit(vpn(VpnEventType::connectFinished));
    // Subscribing between emit and delivery is too late: who receives an event is settled when it
    // is emitted.
    listen(&context_, &received);
    test::processEvents();
    EXPECT_TRUE(received.empty());

    // An event emitted after the subscription does arrive, which proves the empty result above did
    // not come from a dead listener.
    bus_.emit(vpn(VpnEventType::disconnected));
    test::processEvents();
    EXPECT_EQ(received, Received{AppEvent(vpn(VpnEventType::disconnected))});
}

TEST_F(AppEventBusTest, ListenerEndsWithItsContext)
{
    Received kept;
    Received goneBefore;
    Received goneInFlight;
    listen(&context_, &kept);
    auto before = std::make_unique<QObject>();
    auto inFlight = std::make_unique<QObject>();
    listen(before.get(), &goneBefore);
    listen(inFlight.get(), &goneInFlight);

    // One context goes before the emit and the other after it, while the event is already queued
    // for it. Neither callback may run, since what it captured may be gone along with the context.
    before.reset();
    bus_.emit(vpn(VpnEventType::connectionFault));
    inFlight.reset(); // after emit, before delivery
    test::processEvents();

    // The surviving listener still gets its event, so losing the other contexts does not disturb
    // delivery.
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_TRUE(goneBefore.empty());
    EXPECT_TRUE(goneInFlight.empty());
}

TEST_F(AppEventBusTest, DisconnectedListenerHearsNothingMore)
{
    Received received;
    const auto connection = bus_.listen(&context_, [&received](const AppEvent &event) { received.push_back(event); });
    bus_.emit(vpn(VpnEventType::stageStarted));
    test::processEvents();
    // The first event was delivered before this call, so it stays in received; the second one is
    // emitted afterwards and must not arrive.
    QObject::disconnect(connection);
    bus_.emit(vpn(VpnEventType::stageFinished));
    test::processEvents();
    EXPECT_EQ(received, Received{AppEvent(vpn(VpnEventType::stageStarted))});
}

} // namespace
} // namespace orlix
