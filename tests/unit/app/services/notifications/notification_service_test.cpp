/*
 * Checks how a push token travels from its source through the sign-in, permission and language
 * checks to the backend, and what stops it on the way. The fakes script the push provider, the
 * local notifications and the backend, and record what reaches them; the fixture joins them with a
 * token store in memory and a clock moved by hand. Jobs that the service returns are run to their
 * end with runSync, while those it starts by itself are waited for with waitUntil. The service
 * keeps the fakes it was built with, so a test that replaces one has to run SetUp again.
 */
#include "app/di/app_use_cases.h"
#include "app/services/notifications/notification_service.h"
#include "app/services/notifications/push_token_service.h"
#include "platform/api/local_notifications.h"
#include "platform/api/method_channel.h"
#include "platform/api/push_provider.h"
#include "shared/async/shared_future.h"
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"
#include "support/fakes/base_auth_repository.h"
#include "support/fakes/base_main_repository.h"
#include "support/fakes/base_user_repository.h"
#include "support/manual_time.h"
#include "support/run_sync.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using namespace std::chrono_literals;

// The push provider as a test scripts it.
class FakePushMessaging final : public platform::PushMessaging {
public:
    void setAutoInitEnabled(bool enabled) noexcept override { autoInit = enabled; }
    bool isAutoInitEnabled() const noexcept override { return autoInit; }
    QString token() const noexcept override { return registrationToken; }
    QString apnsToken() const noexcept override
    {
        // Counting inside a const getter is why the counter is mutable; it shows how often the
        // service asked before it gave up.
        ++apnsAsks;
        return apns;
    }
    platform::PushAuthorizationStatus requestPermission() noexcept override
    {
        // The scripted answer also becomes the current status, so a registration that follows the
        // request reads the same permission.
        status = answer;
        return status;
    }
    platform::PushAuthorizationStatus authorizationStatus() const noexcept override { return status; }
    std::optional<platform::PushMessage> initialMessage() noexcept override { return std::nullopt; }
    // Kept so that a test can call it in the provider's place; the opened and background handlers
    // below are dropped.
    void setTokenRefreshHandler(TokenHandler handler) noexcept override { onToken = std::move(handler); }
    void setForegroundMessageHandler(MessageHandler handler) noexcept override { onForeground = std::move(handler); }
    void setOpenedMessageHandler(MessageHandler) noexcept override {}
    void setBackgroundMessageHandler(MessageHandler) noexcept override {}

    bool autoInit = false;
    QString registrationToken;
    QString apns;
    mutable int apnsAsks = 0;
    // By default permission is granted but both tokens are empty, so a test that needs a token has
    // to supply one.
    platform::PushAuthorizationStatus status = platform::PushAuthorizationStatus::authorized;
    platform::PushAuthorizationStatus answer = platform::PushAuthorizationStatus::authorized;
    TokenHandler onToken;
    MessageHandler onForeground;
};

// Writes down every notification it is asked to show.
class RecordingLocalNotifications final : public platform::LocalNotifications {
public:
    void initialize(OpenedHandler handler) override { onOpened = std::move(handler); }
    std::optional<QString> launchPayload() const override { return std::nullopt; }
    void show(const platform::LocalNotification &notification) override { shown << notification; }

    OpenedHandler onOpened;
    QList<platform::LocalNotification> shown;
};

// The backend's push routes and the stored sign-in and language.
class PushBackend final : public test::BaseUserRepository,
                          public test::BaseAuthRepository,
                          public test::BaseMainRepository {
public:
    QCoro::Task<RemoteResult<bool>> registerPushDevice(QString token, QString version, qint64 languageId) override
    {
        // Written down before any wait, as "token|version|language id", so a request that is still
        // held already counts as sent.
        registrations << QStringLiteral("%1|%2|%3").arg(token, version).arg(languageId);
        // The hold flag is read at the time of the call. Clearing it later does not free a waiting
        // request; only release does.
        return held(hold ? std::optional(gate.future()) : std::nullopt);
    }
    // Lets the held registration requests answer.
    void release() { gate.setValue(); }
    QCoro::Task<RemoteResult<bool>> deletePushDevice(QString token) override
    {
        removals << token;
        return answer(true);
    }
    QCoro::Task<bool> fetchIsAuth() override { return value(signedIn); }
    QCoro::Task<QString> fetchLocalization() override { return text(language); }

    static QCoro::Task<RemoteResult<bool>> answer(bool ok) { co_return RemoteResult<bool>(ok); }
    // Without a future it answers at once, otherwise after the gate opens. The future is taken by
    // value so that it lives in the coroutine's frame while the request is suspended.
    static QCoro::Task<RemoteResult<bool>> held(std::optional<SharedFuture<void>> waiting)
    {
        if (waiting)
            co_await *waiting;
        co_return RemoteResult<bool>(true);
    }
    static QCoro::Task<bool> value(bool v) { co_return v; }
    static QCoro::Task<QString> text(QString v) { co_return v; }

    bool signedIn = true;
    bool hold = false;
    // One gate serves all held requests. Once opened it stays open, so later requests pass even
    // while hold is still set.
    SharedPromise<void> gate;
    QString language = QStringLiteral("de");
    QStringList registrations;
    QStringList removals;
};

class NotificationServiceTest : public ::testing::Test {
public: // the case tables arrange the fixture through a reference
    void SetUp() override
    {
        // The log is shared by the whole process. Lines from an earlier test or case would
        // otherwise satisfy checks that look for a line.
        Log::resetForTesting();
        Log::setEnabled(true);
        // Only the four use cases that these tests reach are set; a test that goes further has to
        // add its own here.
        auto useCases = std::make_shared<app::AppUseCases>();
        useCases->registerPushDeviceUseCase = std::make_shared<RegisterPushDeviceUseCase>(backend);
        useCases->deletePushDeviceUseCase = std::make_shared<DeletePushDeviceUseCase>(backend);
        useCases->fetchIsAuthUseCase = std::make_shared<FetchIsAuthUseCase>(backend);
        useCases->fetchLocalizationUseCase = std::make_shared<FetchLocalizationUseCase>(backend);
        PushTokenService::Storage storage;
        // The store is just the `saved` field: a test sets it to play a token from an earlier run
        // and reads it to see what was written.
        storage.read = [this] { return saved; };
        storage.write = [this](const QString &token) { saved = token; };
        tokens = std::make_shared<PushTokenService>(storage);
        // The clock goes in as a plain pointer and the version is fixed, which is where the
        // "1.2.3" in the recorded registrations comes from.
        NotificationService::Dependencies dependencies{useCases, messaging, local,
                                                       tokens,   &time,     QStringLiteral("1.2.3")};
        service = std::make_unique<NotificationService>(std::move(dependencies));
    }
    void TearDown() override { Log::resetForTesting(); }

    // Only messages under the "notifications" tag are returned, so lines of other parts of the
    // program cannot match.
    QStringList logLines() const
    {
        QStringList lines;
        for (const LogEntry &entry : LogBuffer::instance().snapshot(QStringLiteral("notifications")))
            lines << entry.message;
        return lines;
    }
    // Without a token the service has to find one itself, from the store or the provider; a given
    // token stands for one just received.
    void registerAndSettle(std::optional<QString> token = std::nullopt)
    {
        auto job = service->registerCurrentDevice(std::move(token));
        test::runSync(std::move(job));
    }

    // Declared before the service, so it is destroyed after it and the service's pointer stays
    // valid to the end.
    test::ManualTime time;
    std::shared_ptr<PushBackend> backend = std::make_shared<PushBackend>();
    std::shared_ptr<FakePushMessaging> messaging = std::make_shared<FakePushMessaging>();
    std::shared_ptr<RecordingLocalNotifications> local = std::make_shared<RecordingLocalNotifications>();
    std::optional<QString> saved;
    std::shared_ptr<PushTokenService> tokens;
    std::unique_ptr<NotificationService> service;
};

TEST_F(NotificationServiceTest, ARegistrationSendsTheTokenTheVersionAndTheLanguageOnce)
{
    // A saved token is enough to register: the fake provider has none to offer in this test.
    saved = QStringLiteral("saved-token-0001");
    registerAndSettle();
    // The expected id is computed with languageIdOf, so the test does not depend on the number
    // behind "de".
    EXPECT_EQ(
        backend->registrations,
        QStringList{
            QStringLiteral("saved-token-0001|1.2.3|%1").arg(NotificationService::languageIdOf(QStringLiteral("de")))});
    // The fake starts with this off, so it was the registration that switched it on.
    EXPECT_TRUE(messaging->autoInit);
    EXPECT_EQ(service->registeredToken(), QStringLiteral("saved-token-0001"));
    // The token is never logged in the clear.
    const QStringList lines = logLines();
    // The token has 16 characters: twelve are masked and the last four, "0001", stay readable.
    EXPECT_TRUE(lines.contains(QStringLiteral("FCM token: ************0001"))) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("saved-token")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Push device registered")));
}

TEST_F(NotificationServiceTest, EachGateEndsTheJobWithItsLineAndSendsNothing)
{
    // Each case closes one gate and leaves the others open, so the expected line can come from
    // that gate alone.
    struct Case {
        const char *name;
        std::function<void(NotificationServiceTest &)> arrange;
        QString line;
    } cases[] = {
        {"signed out", [](NotificationServiceTest &t) { t.backend->signedIn = false; },
         QStringLiteral("Push device registration skipped: user is not authenticated")},
        {"permission not determined",
         [](NotificationServiceTest &t) { t.messaging->status = platform::PushAuthorizationStatus::notDetermined; },
         QStringLiteral("Push device registration skipped: notification permission is notDetermined")},
        {"permission denied",
         [](NotificationServiceTest &t) { t.messaging->status = platform::PushAuthorizationStatus::denied; },
         QStringLiteral("Push device registration skipped: notification permission is denied")},
        {"no token anywhere", [](NotificationServiceTest &) {},
         QStringLiteral("Push device registration skipped: APNs token is unavailable")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // New fakes drop what the last case set, such as the signed-out state. SetUp then has to
        // run again, because the old service still points to the old fakes.
        backend = std::make_shared<PushBackend>();
        messaging = std::make_shared<FakePushMessaging>();
        saved.reset();
        SetUp();
        // Has to come after the fakes are replaced, since it changes the ones the new service
        // uses.
        c.arrange(*this);
        // The job must be started before the clock moves, so that its pauses are already waiting
        // when time advances. In the cases that end at an earlier gate the advances have nothing
        // to wake.
        auto job = service->registerCurrentDevice();
        // Ten asks for the system token, 300 ms apart.
        for (int i = 0; i < NotificationService::kApnsTokenAttempts; ++i)
            time.advance(NotificationService::kApnsTokenPause);
        test::runSync(std::move(job));
        EXPECT_TRUE(backend->registrations.isEmpty());
        EXPECT_TRUE(logLines().contains(c.line)) << logLines().join('\n').toStdString();
    }
    // The provider is new in each case, so this counts the last one only: with no token at all,
    // every attempt is used up.
    EXPECT_EQ(messaging->apnsAsks, NotificationService::kApnsTokenAttempts);
}

TEST_F(NotificationServiceTest, ProvisionalPermissionCountsAsGrantedAndTheSystemTokenGivesTheRegistrationToken)
{
    messaging->status = platform::PushAuthorizationStatus::provisional;
    // A system token is what the case without tokens lacked; once it is there, the service goes on
    // to the provider's registration token.
    messaging->apns = QStringLiteral("apns");
    messaging->registrationToken = QStringLiteral("provider-token");
    registerAndSettle();
    ASSERT_EQ(backend->registrations.size(), 1);
    EXPECT_TRUE(backend->registrations[0].startsWith("provider-token|"));
    // The provider's token is also written to the store, where a later registration can find it.
    EXPECT_EQ(saved, QStringLiteral("provider-token"));
}

TEST_F(NotificationServiceTest, ASignOutDropsTheQueuedJobAndRemovesTheLastRegisteredToken)
{
    // One registration is at the backend, a second waits behind it; then the
    // sign-out comes.
    backend->hold = true;
    // The order of these three calls is the scenario: the first request waits at the gate, the
    // second waits behind it, and the sign-out arrives before either is done. Opening the gate
    // sooner would let the second one be sent.
    auto first = service->registerCurrentDevice(QStringLiteral("first-token"));
    auto queued = service->registerCurrentDevice(QStringLiteral("second-token"));
    auto removal = service->unregisterCurrentDevice();
    backend->release();
    test::runSync(std::move(first));
    test::runSync(std::move(queued));
    test::runSync(std::move(removal));
    ASSERT_EQ(backend->registrations.size(), 1);
    EXPECT_TRUE(backend->registrations[0].startsWith("first-token|"));
    // The removal names the token the backend really got. It has to wait for the first request,
    // because until that one ends there is no registered token to remove.
    EXPECT_EQ(backend->removals, QStringList{QStringLiteral("first-token")});
    // Blocked until the next sign-in: nothing is queued.
    registerAndSettle(QStringLiteral("third-token"));
    // Still one: a token handed over while signed out does not reach the backend.
    EXPECT_EQ(backend->registrations.size(), 1);

    // The sign-in after it registers once, with the token kept.
    service->onLogin();
    // The sign-in starts its job without returning it, so the test waits for the request to show
    // up. The hold flag is still set, but the gate is already open.
    ASSERT_TRUE(test::waitUntil([&] { return backend->registrations.size() == 2; }));
    // The token used is the one from before the sign-out; "third-token", offered while blocked,
    // did not take its place.
    EXPECT_TRUE(backend->registrations[1].startsWith("first-token|"));
}

TEST_F(NotificationServiceTest, PermissionRequestRegistersWhenGrantedAndSwitchesAutoInitOffOtherwise)
{
    saved = QStringLiteral("token-1234");
    messaging->answer = platform::PushAuthorizationStatus::denied;
    // Switched on first, because the fake starts with it off and the check below would otherwise
    // pass without the service doing anything.
    messaging->autoInit = true;
    test::runSync(service->requestNotificationPermissions());
    EXPECT_FALSE(messaging->autoInit);
    EXPECT_TRUE(backend->registrations.isEmpty());
    EXPECT_TRUE(logLines().contains(QStringLiteral("Notification permission denied")));

    // The same service asks again: an earlier refusal must not keep a later grant from
    // registering.
    messaging->answer = platform::PushAuthorizationStatus::authorized;
    test::runSync(service->requestNotificationPermissions());
    EXPECT_EQ(backend->registrations.size(), 1);
    EXPECT_TRUE(logLines().contains(QStringLiteral("Notification permission granted")));
}

TEST_F(NotificationServiceTest, OnlyAForegroundMessageWithANotificationPartIsShown)
{
    // Signed out, the set-up's registration ends at that gate; signed in, it would go on to look
    // for a token that no fake has here.
    backend->signedIn = false;
    test::runSync(service->setupNotificationsConfig());
    // Stops the test if the set-up installed no handler, since calling an empty one would throw.
    ASSERT_TRUE(messaging->onForeground);
    // This message carries data only: the flag for a notification part is false, and title and
    // body are absent.
    messaging->onForeground({QStringLiteral("m-1"), {{QStringLiteral("k"), 1}}, false, std::nullopt, std::nullopt});
    EXPECT_TRUE(local->shown.isEmpty());
    messaging->onForeground({QStringLiteral("m-2"), {}, true, QStringLiteral("Title"), std::nullopt});
    ASSERT_EQ(local->shown.size(), 1);
    EXPECT_EQ(local->shown[0].title, "Title");
    // A missing body becomes an empty text and does not keep the notification from being shown.
    EXPECT_EQ(local->shown[0].body, "");
    // The payload is the message id, which ties the shown notification back to its message.
    EXPECT_EQ(local->shown[0].payload, "m-2");
    // The message that was not shown is logged all the same, with its data as compact JSON.
    EXPECT_TRUE(logLines().contains(QStringLiteral("Foreground message: m-1, data: {\"k\":1}")));
}

TEST_F(NotificationServiceTest, ATokenFromTheRunnersChannelIsSavedAnnouncedAndRegistered)
{
    // Signed out at start: the set-up's own registration ends at once.
    backend->signedIn = false;
    test::runSync(service->setupNotificationsConfig());
    // Only the backend's answer changes and onLogin is not called, so the service has to ask for
    // the sign-in state again when the token arrives.
    backend->signedIn = true;
    // An empty result means the call was not refused; a refusal comes back as a value.
    EXPECT_EQ(tokens->handleMethodCall(QString::fromLatin1(platform::MethodChannel::kOnPushToken),
                                       QStringLiteral("runner-token")),
              std::nullopt);
    EXPECT_EQ(saved, QStringLiteral("runner-token"));
    // The announcement starts the registration on its own and gives the test no job to run, hence
    // the wait.
    ASSERT_TRUE(test::waitUntil([&] { return backend->registrations.size() == 1; }));
    EXPECT_TRUE(backend->registrations[0].startsWith("runner-token|"));

    // Signed out: saved, and no registration follows.
    backend->signedIn = false;
    tokens->handleMethodCall(QString::fromLatin1(platform::MethodChannel::kOnPushToken), QStringLiteral("later-token"));
    EXPECT_EQ(saved, QStringLiteral("later-token"));
    // Gives a wrongly started job the chance to run. Without it the count below could hold merely
    // because nothing had been processed yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(backend->registrations.size(), 1);
}

TEST(PushTokenChannel, RefusesWhatIsNoTokenAndIgnoresOtherCalls)
{
    std::optional<QString> saved;
    PushTokenService tokens({[&] { return saved; }, [&](const QString &token) { saved = token; }});
    const QString onPushToken = QString::fromLatin1(platform::MethodChannel::kOnPushToken);
    struct Case {
        const char *name;
        QString method;
        QVariant argument;
        // Tells a refusal from a call that is simply not meant for this service. Neither may save
        // anything, but only the first returns a value.
        bool refused;
    } cases[] = {
        {"a number", onPushToken, QVariant(42), true},
        {"nothing", onPushToken, QVariant(), true},
        {"a list", onPushToken, QVariant(QStringList{"a"}), true},
        {"too long", onPushToken, QVariant(QString(PushTokenService::kMaxTokenLength + 1, u'a')), true},
        {"a line break", onPushToken, QVariant(QStringLiteral("a\nb")), true},
        {"another call", QStringLiteral("onSomethingElse"), QVariant(QStringLiteral("x")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokens.handleMethodCall(c.method, c.argument).has_value(), c.refused);
        // Checked in each case because one store serves the whole table: a token that slipped
        // through would show at once.
        EXPECT_EQ(saved, std::nullopt);
    }
    EXPECT_EQ(tokens.handleMethodCall(onPushToken, QString(PushTokenService::kMaxTokenLength, u'a')), std::nullopt);
    EXPECT_EQ(saved->size(), PushTokenService::kMaxTokenLength);
}

TEST(PushLanguage, TheStoredCodeMatchesIgnoringCaseElseEnglish)
{
    EXPECT_EQ(NotificationService::languageIdOf(QStringLiteral("DE")), NotificationService::languageIdOf("de"));
    // "it" has no entry of its own and gets the English id, as does the empty code below.
    EXPECT_EQ(NotificationService::languageIdOf(QStringLiteral("it")), NotificationService::languageIdOf("en"));
    EXPECT_EQ(NotificationService::languageIdOf(QString()), NotificationService::languageIdOf("en"));
    // Without this line a function that gave the same id for every code would pass the three
    // checks above.
    EXPECT_NE(NotificationService::languageIdOf(QStringLiteral("ru")), NotificationService::languageIdOf("en"));
}

} // namespace
} // namespace orlix
