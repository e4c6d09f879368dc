// The engine service's rules, apart from the bus: ownership by Unix user,
// polkit on every start, the owner's grace and the idle exit on virtual time,
// over the simulated engine host.

#include "integration/engine/hostile_configs.h"
#include "platform/api/platform_error.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "platform/linux/engine/singbox_config_rewriter.h"
#include "platform/linux/engine_service/engine_service_core.h"
#include "platform/linux/engine_service/engine_service_names.h"
#include "support/run_sync.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace orlix::platform {
namespace {

using namespace std::chrono_literals;
using test::runSync;

// Unscoped, so the names compare directly with the numbers that engineState() and state() return.
enum State { stopped = 0, starting = 1, started = 2, stopping = 3 };

// A bus name and a Unix user id. Ownership goes by the id, so the first two callers count as one
// owner; an interactive grant goes by the bus name, so there they differ.
const EngineCaller kOwner{QStringLiteral(":1.10"), 1000};
const EngineCaller kOwnerAgain{QStringLiteral(":1.12"), 1000}; // the owner's program, started again
const EngineCaller kOther{QStringLiteral(":1.11"), 1001};

const QString kConfig = QStringLiteral(R"({"outbounds":[{"type":"direct","tag":"direct"}]})");

// polkit as each test says: its answer by interactivity, or a failure.
class FakeAuthority final : public PermissionAuthority {
public:
    // The first flag grants, the second says that authentication could still bring a grant:
    // {false, true} is a challenge, {false, false} a flat refusal.
    PermissionAnswer quiet{true, false};
    PermissionAnswer interactive{true, false};
    bool fails = false;
    // One entry per check, such as ":1.10 quiet", in the order asked. It is written before the
    // failure is thrown, so a failed check is listed too.
    QStringList asked;

    QCoro::Task<PermissionAnswer> check(QString busName, bool withInteraction) override
    {
        asked << busName + (withInteraction ? QStringLiteral(" interactive") : QStringLiteral(" quiet"));
        // Thrown inside a coroutine, the error is kept in the task and reaches the caller when it
        // awaits the answer.
        if (fails)
            throw PlatformError(QString::fromLatin1(engine_service::kPermissionCheckFailed),
                                QStringLiteral("no polkit"));
        co_return withInteraction ? interactive : quiet;
    }
};

// One eventFor signal as it was emitted; "to" holds the bus names it is addressed to.
struct Delivery {
    QStringList to;
    EngineStream stream;
    QVariant payload;
};

class EngineServiceRules : public ::testing::Test {
protected:
    // May be called again within a test to act as a service restart: host, core and counters are
    // new, while the folder with its owner record, the virtual clock and the authority's answers
    // carry over.
    void open(SimulatedEngineScenario scenario = {})
    {
        ASSERT_TRUE(folder_.isValid());
        // The old core works on the old host by reference, so it has to go before host_ is
        // replaced.
        core_.reset();
        idleExpired_ = 0;
        deliveries_.clear();
        host_ = std::make_unique<SimulatedEngineHost>(scenario, timers_);
        EngineServiceSettings settings;
        settings.workingPath = folder_.path();
        // The first path does not exist and the second is the running test program, a file that
        // surely does, so the search has to move past a missing candidate.
        settings.engineBinaries = {QStringLiteral("/nonexistent/sing-box"), QCoreApplication::applicationFilePath()};
        core_ = std::make_unique<EngineServiceCore>(*host_, authority_, settings, timers_);
        // Both signals are connected before open() runs, so that what the core emits while opening
        // is recorded as well.
        QObject::connect(core_.get(), &EngineServiceCore::idleExpired, [this] { ++idleExpired_; });
        QObject::connect(core_.get(), &EngineServiceCore::eventFor,
                         [this](const QStringList &to, EngineStream stream, const QVariant &payload) {
                             deliveries_.append({to, stream, payload});
                         });
        runSync(core_->open());
        settle();
    }

    // Queued engine events reach the rules.
    static void settle()
    {
        // Handling one queued event may queue another, so a single pass could leave some behind.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void advance(std::chrono::milliseconds by)
    {
        // In steps, so that each timer's queued events land before the next one fires.
        for (auto done = 0ms; done < by; done += 100ms) {
            // The last step is cut to what remains: advance(250ms) moves the clock by 100, 100 and
            // 50 ms.
            time_.advance(std::min(100ms, by - done));
            settle();
        }
    }

    // The code of the call's PlatformError, or empty when it succeeded.
    template <typename T>
    static QString codeOf(QCoro::Task<T> task)
    {
        try {
            runSync(std::move(task));
        } catch (const PlatformError &error) {
            // Just PlatformError is turned into a code; another exception leaves the helper and
            // fails the test.
            return error.code();
        }
        return {};
    }

    // The start call returns before the simulated engine is up, hence the extra second. A failed
    // ASSERT leaves this helper but not the test that called it.
    void startAs(const EngineCaller &caller)
    {
        ASSERT_EQ(codeOf(core_->start(caller, kConfig)), QString());
        advance(1s);
        ASSERT_EQ(core_->engineState(), started);
    }

    // The order of the members matters: timers_ is built on time_, and core_ comes after the
    // authority, the timers and the host it uses, so it is destroyed before them.
    test::ManualTime time_;
    test::ManualHostTimers timers_{time_};
    QTemporaryDir folder_;
    FakeAuthority authority_;
    std::unique_ptr<SimulatedEngineHost> host_;
    std::unique_ptr<EngineServiceCore> core_;
    int idleExpired_ = 0;
    QList<Delivery> deliveries_;
};

TEST_F(EngineServiceRules, OnlyTheUserWhoStartedTheEngineMayStopOrSteerIt)
{
    open();
    startAs(kOwner);
    EXPECT_EQ(core_->owner(), 1000u);
    EXPECT_TRUE(QFile::exists(core_->ownerRecordPath()));

    const QString refused = QString::fromLatin1(engine_service::kOwnedByAnotherUser);
    // Each call is wrapped in a function so that it runs in the loop below, against an engine
    // already owned by user 1000.
    const struct {
        const char *what;
        std::function<QString()> call;
    } otherUsersCalls[] = {
        {"start", [&] { return codeOf(core_->start(kOther, kConfig)); }},
        {"stop", [&] { return codeOf(core_->stop(kOther)); }},
        {"close connections", [&] { return codeOf(core_->closeAllConnections(kOther)); }},
        {"URL test", [&] { return codeOf(core_->urlTest(kOther, QStringLiteral("proxy"))); }},
        {"select", [&] { return codeOf(core_->selectOutbound(kOther, QStringLiteral("proxy"), QStringLiteral("b"))); }},
        {"control API",
         [&]() -> QString {
             // controlApi() answers directly instead of through a task, so codeOf() cannot take it
             // and the error is caught here.
             try {
                 core_->controlApi(kOther);
             } catch (const PlatformError &error) {
                 return error.code();
             }
             return {};
         }},
    };
    for (const auto &call : otherUsersCalls)
        EXPECT_EQ(call.call(), refused) << call.what;
    // Gives a stop that was wrongly accepted the time to show in the engine's state.
    advance(1s);
    EXPECT_EQ(core_->engineState(), started) << "another user stopped the engine";
    // The state is no secret: the tunnel is the whole system's.
    EXPECT_EQ(core_->state(kOther), started);

    // The owner's other connection (the program started again) is the owner.
    EXPECT_EQ(codeOf(core_->closeAllConnections(kOwnerAgain)), QString());
    // The bus name is :1.12 while the engine was started from :1.10; the shared user id 1000 is
    // what lets the stop through.
    EXPECT_EQ(codeOf(core_->stop(kOwnerAgain)), QString());
    advance(1s);
    EXPECT_EQ(core_->engineState(), stopped);
    EXPECT_FALSE(core_->owner());
    EXPECT_FALSE(QFile::exists(core_->ownerRecordPath()));

    // Once stopped, anyone allowed by polkit may start it and owns it.
    startAs(kOther);
    EXPECT_EQ(core_->owner(), 1001u);
    // Ownership has moved to user 1001, so the former owner is now refused like anyone else.
    EXPECT_EQ(codeOf(core_->stop(kOwner)), refused);
}

TEST_F(EngineServiceRules, EveryStartAsksPolkitForTheCallersBusName)
{
    // In the challenge rows the quiet check never grants by itself. With challenge and then
    // granted, the permission request prompts and succeeds, and the later start passes on that
    // remembered grant although its own quiet check is answered with a challenge again.
    const PermissionAnswer granted{true, false}, denied{false, false}, challenge{false, true};
    const struct {
        const char *name;
        PermissionAnswer quiet;
        PermissionAnswer interactive;
        bool requestFirst; // the permission request (with interaction) before the start
        bool failing;
        const char *startCode;
        const char *requestAnswer; // "true", "false" or empty when not asked
    } cases[] = {
        {"an active session: granted without a prompt", granted, granted, true, false, "", "true"},
        {"refused by a rule", denied, denied, true, false, engine_service::kPermissionRefused, "false"},
        {"authentication, then granted", challenge, granted, true, false, "", "true"},
        {"authentication dismissed", challenge, denied, true, false, engine_service::kPermissionRefused, "false"},
        {"a start without the request never prompts", challenge, granted, false, false,
         engine_service::kPermissionRefused, ""},
        {"polkit fails", granted, granted, false, true, engine_service::kPermissionCheckFailed, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new core per row keeps a grant from one row out of the next.
        open();
        authority_.quiet = c.quiet;
        authority_.interactive = c.interactive;
        authority_.fails = c.failing;
        authority_.asked.clear();
        if (c.requestFirst) {
            EXPECT_EQ(runSync(core_->permission(kOwner, true)) ? "true" : "false", std::string(c.requestAnswer));
        }
        // An empty code stands for success, since codeOf() returns an empty string when nothing
        // was thrown.
        EXPECT_EQ(codeOf(core_->start(kOwner, kConfig)), QLatin1String(c.startCode));
        advance(1s);
        EXPECT_EQ(core_->engineState(), QLatin1String(c.startCode).isEmpty() ? started : stopped);
        EXPECT_EQ(core_->owner().has_value(), QLatin1String(c.startCode).isEmpty());
        EXPECT_TRUE(authority_.asked.contains(kOwner.busName + QStringLiteral(" quiet")))
            << authority_.asked.join(u',').toStdString();
        // The one interactive check comes from the permission request. A start adds none, so rows
        // without a request must count 0.
        EXPECT_EQ(authority_.asked.count(kOwner.busName + QStringLiteral(" interactive")), c.requestFirst ? 1 : 0);
    }
}

TEST_F(EngineServiceRules, AnAuthenticatedGrantHoldsForThatConnectionOnlyAndNotForEver)
{
    open();
    // With a challenge as the quiet answer, a call can pass only on a grant remembered from an
    // interactive check.
    authority_.quiet = {false, true};
    authority_.interactive = {true, false};
    ASSERT_TRUE(runSync(core_->permission(kOwner, true)));
    // Not for another program of the same user.
    EXPECT_EQ(codeOf(core_->checkConfig(kOwnerAgain, kConfig)), QLatin1String(engine_service::kPermissionRefused));
    // Nor after its time.
    advance(engine_service::kInteractiveGrantLife + 1s);
    EXPECT_EQ(codeOf(core_->checkConfig(kOwner, kConfig)), QLatin1String(engine_service::kPermissionRefused));
    // Nor once polkit says no outright (an administrator's rule).
    ASSERT_TRUE(runSync(core_->permission(kOwner, true)));
    // A flat refusal outweighs a grant that is still remembered, but does not erase it: once the
    // answer is a challenge again, the same caller's start succeeds without a new prompt.
    authority_.quiet = {false, false};
    EXPECT_EQ(codeOf(core_->start(kOwner, kConfig)), QLatin1String(engine_service::kPermissionRefused));
    authority_.quiet = {false, true};
    EXPECT_EQ(codeOf(core_->start(kOwner, kConfig)), QString());
    // Nor after the connection went away.
    ASSERT_TRUE(runSync(core_->permission(kOther, true)));
    // The engine started by user 1000 plays no part here: checkConfig() is refused for the lost
    // permission, not for ownership.
    core_->clientGone(kOther.busName);
    EXPECT_EQ(codeOf(core_->checkConfig(kOther, kConfig)), QLatin1String(engine_service::kPermissionRefused));
}

TEST_F(EngineServiceRules, AHostileConfigurationIsRefusedByTheServiceItself)
{
    // The simulated engine would accept anything: the refusal is the service's.
    open();
    // The authority grants by default, so a refusal in this loop has to come from the
    // configuration. Only the error code is compared here, not the refused path.
    for (const auto &hostile : test::hostileConfigs()) {
        SCOPED_TRACE(hostile.name);
        EXPECT_EQ(codeOf(core_->checkConfig(kOwner, QString::fromUtf8(hostile.json))),
                  QLatin1String(engine_service::kConfigRefused));
    }
    // Valid JSON, but its root is a list and not an object.
    EXPECT_EQ(codeOf(core_->checkConfig(kOwner, QStringLiteral("[1,2,3]"))),
              QLatin1String(engine_service::kConfigRefused));
    // A space takes one byte in UTF-8, so this text is exactly one byte over the limit.
    EXPECT_EQ(codeOf(core_->checkConfig(kOwner, QString(SingboxConfigRewriter::kMaxConfigBytes + 1, u' '))),
              QLatin1String(engine_service::kConfigRefused));
    // No engine has been started at this point, and still the answer names the bad argument.
    EXPECT_EQ(codeOf(core_->urlTest(kOwner, QString(EngineServiceCore::kMaxTagLength + 1, u'a'))),
              QLatin1String(engine_service::kBadArgument));
    // The plain configuration passes through the same core, which shows that the refusals above
    // were not caused by the setup.
    EXPECT_EQ(codeOf(core_->checkConfig(kOwner, kConfig)), QString());
}

TEST_F(EngineServiceRules, WithoutSingBoxAStartNamesWhatIsMissing)
{
    open();
    EngineServiceSettings settings;
    settings.workingPath = folder_.path();
    settings.engineBinaries = {QStringLiteral("/nonexistent/sing-box"), folder_.path()}; // a folder is no program
    // A second core on the same host, differing from core_ in its settings, with no usable program
    // among its candidates.
    EngineServiceCore core(*host_, authority_, settings, timers_);
    EXPECT_EQ(codeOf(core.checkConfig(kOwner, kConfig)), QLatin1String(engine_service::kEngineNotFound));
    EXPECT_EQ(codeOf(core.start(kOwner, kConfig)), QLatin1String(engine_service::kEngineNotFound));
    // The search for the program comes before the permission check, so nobody is prompted for a
    // start that cannot work.
    EXPECT_TRUE(authority_.asked.isEmpty()) << "polkit was asked for nothing";
}

TEST_F(EngineServiceRules, TheEngineWaitsAMinuteForItsOwnersProgramToComeBack)
{
    const struct {
        const char *name;
        // Empty when the owner never returns. The values 59 s and 61 s lie on either side of the
        // one-minute grace.
        std::optional<std::chrono::milliseconds> ownerBackAfter;
        bool otherUserStays;
        State after2Minutes;
    } cases[] = {
        {"the owner never comes back", std::nullopt, false, stopped},
        {"another user's client is no owner", std::nullopt, true, stopped},
        {"the owner's program comes back in time", 59s, false, started},
        {"the owner's program comes back too late", 61s, false, stopped},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        startAs(kOwner);
        // The other user is attached in every row and leaves again in all but one, which shows
        // that a remaining client of another user does not prolong the grace.
        runSync(core_->attach(kOther));
        core_->clientGone(kOwner.busName);
        if (!c.otherUserStays)
            core_->clientGone(kOther.busName);
        advance(c.ownerBackAfter.value_or(59s));
        // Rows without a return also wait 59 s and must still find the engine running; after 61 s
        // it has already been stopped.
        EXPECT_EQ(core_->engineState(), c.ownerBackAfter && *c.ownerBackAfter > 60s ? stopped : started);
        if (c.ownerBackAfter)
            runSync(core_->attach(kOwnerAgain));
        // Fills up to two minutes since the owner left: 61 s more after 59 s, or 59 s more after
        // 61 s.
        advance(2min - c.ownerBackAfter.value_or(59s));
        EXPECT_EQ(core_->engineState(), c.after2Minutes);
        if (c.after2Minutes == started) {
            // Taken back: the new program stops it as its owner.
            EXPECT_EQ(codeOf(core_->stop(kOwnerAgain)), QString());
            advance(1s);
            EXPECT_EQ(core_->engineState(), stopped);
        }
    }
}

TEST_F(EngineServiceRules, TheServiceEndsAMinuteAfterItsLastEngineAndClient)
{
    open();
    // Checks at 59 s and at 61 s put the idle limit of one minute between them.
    advance(59s);
    EXPECT_EQ(idleExpired_, 0);
    advance(2s);
    EXPECT_EQ(idleExpired_, 1) << "a service started for nothing ends";

    open();
    advance(30s);
    runSync(core_->attach(kOwner));
    // Twice the idle limit, so an attached client must hold the exit back and not merely delay it
    // a little.
    advance(2min);
    EXPECT_EQ(idleExpired_, 0) << "a client keeps it";
    startAs(kOwner);
    // Two waits follow one another from here. The owner's grace runs out after 60 s and stops the
    // engine, and only then does the idle minute begin: at 120 s the count is still 0, at 122 s it
    // is 1.
    core_->clientGone(kOwner.busName);
    advance(59s);
    EXPECT_EQ(idleExpired_, 0) << "an engine keeps it";
    // The grace ends, the engine stops, and a minute later the service.
    advance(2s);
    EXPECT_EQ(core_->engineState(), stopped);
    advance(59s);
    EXPECT_EQ(idleExpired_, 0);
    advance(2s);
    EXPECT_EQ(idleExpired_, 1);
}

TEST_F(EngineServiceRules, EngineEventsReachTheOwnerAndTheStateEveryone)
{
    SimulatedEngineScenario scenario;
    scenario.trafficInterval = 1s;
    open(scenario);
    // Attached before the start, so this client receives the state events without owning the
    // engine.
    runSync(core_->attach(kOther));
    startAs(kOwner);
    advance(3s);
    bool trafficSeen = false;
    for (const Delivery &delivery : std::as_const(deliveries_)) {
        if (delivery.stream == EngineStream::state) {
            EXPECT_TRUE(delivery.to.contains(kOther.busName) && delivery.to.contains(kOwner.busName));
        } else {
            trafficSeen = trafficSeen || delivery.stream == EngineStream::traffic;
            // The whole list is compared, so an additional recipient fails the test as surely as a
            // missing owner.
            EXPECT_EQ(delivery.to, QStringList{kOwner.busName}) << int(delivery.stream);
        }
    }
    // Without this check the loop would also pass if no traffic event had been delivered at all.
    EXPECT_TRUE(trafficSeen);
}

TEST_F(EngineServiceRules, AfterARestartTheServiceKeepsAnEngineOnlyForItsRecordedOwner)
{
    SimulatedEngineScenario leftRunning;
    // The host reports a running engine from the beginning, as if the service had ended while its
    // engine went on.
    leftRunning.initialState = started;
    const struct {
        const char *name;
        const char *record; // the owner record an earlier run left, or none
        std::optional<unsigned> owner;
    } cases[] = {
        {"recorded owner", R"({"uid":1000})", 1000u},
        {"no record", nullptr, std::nullopt},
        {"a record of another form", R"({"uid":"1000"})", std::nullopt},
        {"a negative user", R"({"uid":-1})", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder_.isValid());
        // The folder is shared by all rows, so a record from the row before has to be removed
        // first.
        QFile::remove(folder_.filePath(QStringLiteral("owner.json")));
        if (c.record) {
            // The file is closed at the end of this block, which writes its content out before
            // open() reads the record.
            QFile file(folder_.filePath(QStringLiteral("owner.json")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.record);
        }
        open(leftRunning);
        advance(1s);
        EXPECT_EQ(core_->owner(), c.owner);
        // An engine without a valid recorded owner is stopped. A user id given as text or as a
        // negative number counts as no owner.
        EXPECT_EQ(core_->engineState(), c.owner ? started : stopped);
        if (!c.owner)
            continue;
        EXPECT_EQ(codeOf(core_->stop(kOther)), QLatin1String(engine_service::kOwnedByAnotherUser));
        // The owner's program has the grace to come back.
        advance(30s);
        // About 31 s after the restart, still within the minute. The two minutes that follow would
        // outlast the grace if attaching had not ended it.
        runSync(core_->attach(kOwnerAgain));
        advance(2min);
        EXPECT_EQ(core_->engineState(), started);
    }
}

} // namespace
} // namespace orlix::platform
